@ECHO OFF
REM SLEVENT.CMD [GAME-FOLDER]: the nightly slvictor run of a board's timed
REM event (Synchronet, Mystic) or of the Task Scheduler. Runs SLVICTOR.EXE,
REM which sits beside this script, in the game folder (the current folder
REM when none is named) with the options of SLVICTOR.OPT there; keeps the
REM run's transcript in SLVICTOR.TXT and one line a run in SLVICTOR.LOG;
REM ends with slvictor's exit code. When the game is over, NEWGAME.CMD of
REM the game folder (yours: archive the game, start a new one) is called.
SETLOCAL
IF "%~1"=="" GOTO run
VERIFY >NUL
CD /D "%~1"
IF ERRORLEVEL 1 EXIT /B 3
:run
"%~dp0SLVICTOR.EXE" @SLVICTOR.OPT >SLVICTOR.TXT 2>&1
REM IF ERRORLEVEL n is true for n and every higher code: highest first.
IF ERRORLEVEL 100 GOTO lockfile
IF ERRORLEVEL 99 GOTO gamefile
IF ERRORLEVEL 79 GOTO lockfile
IF ERRORLEVEL 78 GOTO values
IF ERRORLEVEL 76 GOTO lockfile
IF ERRORLEVEL 75 GOTO oldlock
IF ERRORLEVEL 74 GOTO lockfile
IF ERRORLEVEL 73 GOTO bulletins
IF ERRORLEVEL 65 GOTO lockfile
IF ERRORLEVEL 64 GOTO options
IF ERRORLEVEL 12 GOTO lockfile
IF ERRORLEVEL 2 GOTO gamefile
IF ERRORLEVEL 1 GOTO over
SET CODE=0
SET WHY=done, SLVICTOR.TXT says what was made
GOTO report

:over
SET CODE=1
IF NOT EXIST ENDGAME.$$$ SET WHY=the daily log could not be read
IF NOT EXIST ENDGAME.$$$ GOTO failed
IF NOT EXIST NEWGAME.CMD SET WHY=the game is over: ENDGAME.$$$ is here
IF NOT EXIST NEWGAME.CMD GOTO failed
CALL NEWGAME.CMD
IF ERRORLEVEL 1 GOTO newgame
REM The marker goes once the new game is there: a later exit code 1
REM without it is a daily log that could not be read.
DEL ENDGAME.$$$
SET WHY=the game was over: NEWGAME.CMD started a new one
GOTO report
:newgame
SET WHY=the game is over, and NEWGAME.CMD failed
GOTO failed

:gamefile
SET CODE=%ERRORLEVEL%
SET WHY=a game file or PADLOCK.$$$ could not be used
GOTO failed
:options
SET CODE=64
SET WHY=an option or SLVICTOR.OPT stopped the run
GOTO failed
:bulletins
SET CODE=73
SET WHY=a bulletin could not be made, the others were
GOTO failed
:oldlock
SET CODE=75
SET WHY=an old PADLOCK.$$$ of another node stops the bulletins
GOTO failed
:values
SET CODE=78
SET WHY=SLVICTOR.VAL cannot be read
GOTO failed
:lockfile
SET CODE=%ERRORLEVEL%
SET WHY=PADLOCK.$$$ could not be used
GOTO failed

:failed
REM Also on standard error, which the board's event log keeps.
>&2 ECHO slvictor exit code %CODE%: %WHY%, see SLVICTOR.TXT
:report
>>SLVICTOR.LOG ECHO %DATE% %TIME% exit code %CODE%: %WHY%
EXIT /B %CODE%
