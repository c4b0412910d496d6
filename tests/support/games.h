// Small games that several end-to-end tests run on, as slgame's
// descriptions: one copy of each, not one per test file.
#pragma once

namespace testgames {

// Zed alone, with his ship: the least a run ranks.
inline constexpr const char* OneTrader = R"(config fallbackDay=366 gameDay=400
user 1 name="Zed" active=1 experience=10 shipNumber=1
ship 1 active=1 owner=1 shipType=1
)";

// Zed and Ann, their ships, and a log line with markup.
inline constexpr const char* TwoTraders = R"(config fallbackDay=366 gameDay=400
user 1 name="Zed" active=1 experience=10 shipNumber=1
user 2 name="Ann" active=1 experience=90 shipNumber=2
ship 1 active=1 owner=1 shipType=1
ship 2 active=1 owner=2 shipType=2
log "~3Zed docked."
)";

// Ann of corporation 1 and Bob, their armed ships, two log lines.
inline constexpr const char* AnnAndBob = R"(config fallbackDay=366 gameDay=400
user 1 name="Ann" active=1 corpNumber=1 alignment=10 experience=3000 shipNumber=1 bankBalance=100
user 2 name="Bob" active=1 alignment=-5 experience=2000 shipNumber=2
ship 1 active=1 owner=1 shipType=1 fighters=20
ship 2 active=1 owner=2 shipType=7 fighters=5
log "~cfirst ~Bline"
log "second line"
)";

// AnnAndBob with Cy, a planet, a sector with fighters and two messages:
// every file of the game holds a record.
inline constexpr const char* EveryFileUsed = R"(user 3 name="Cy" active=1 experience=1000 shipNumber=3
ship 3 active=1 owner=3 shipType=12 fighters=1
planet 1 active=1 owner=1 colonistsInOre=10 citadelLevel=1
sector 1 deployedFighters=5 fighterOwner=1
message toUser=1 kind=-3 text="hello" timeText=" 9:15:00 AM" dateText="02/03/01"
message toUser=1 text="again" timeText=" 9:15:00 AM" dateText="02/03/01"
)";

}  // namespace testgames
