@ECHO OFF
REM SLEVENT.CMD [GAME-FOLDER]: the nightly slvictor run of a board's timed
REM event (Synchronet, Mystic) or of the Task Scheduler. Runs SLVICTOR.EXE,
REM which sits beside this script, in the game folder (the current folder
REM when none is named) with the options of SLVICTOR.OPT there; keeps the
REM run's transcript in SLVICTOR.TXT and one line a run in SLVICTOR.LOG;
REM every error and warning goes to standard error too, which the board's
REM event log keeps; ends with slvictor's exit code. When the game is over,
REM NEWGAME.CMD of the game folder (yours: archive the game, start a new
REM one) is called.
SETLOCAL
IF "%~1"=="" GOTO run
VERIFY >NUL
CD /D "%~1" 2>NUL
IF NOT ERRORLEVEL 1 GOTO run
REM No game folder to keep SLVICTOR.LOG in: the line goes beside this batch.
SET WHY=the game folder %~1 is not there
>&2 ECHO slvictor exit code 3: %WHY%
>>"%~dp0SLVICTOR.LOG" ECHO %DATE% %TIME% exit code 3: %WHY%
EXIT /B 3
:run
"%~dp0SLVICTOR.EXE" @SLVICTOR.OPT >SLVICTOR.TXT 2>SLVICTOR.ERR
SET CODE=%ERRORLEVEL%
REM The errors and warnings (none on a good night) end the transcript, and
REM go to standard error.
TYPE SLVICTOR.ERR >>SLVICTOR.TXT
>&2 TYPE SLVICTOR.ERR
DEL SLVICTOR.ERR
REM Each code on its own: IF ERRORLEVEL n would be true for every higher
REM code too.
IF %CODE%==0 GOTO done
IF %CODE%==1 GOTO over
IF %CODE%==64 GOTO options
IF %CODE%==73 GOTO bulletins
IF %CODE%==75 GOTO oldlock
IF %CODE%==78 GOTO values
IF %CODE%==99 GOTO gamefile
REM Below 0: Windows ended the program (an exception code).
IF %CODE% LSS 0 GOTO ended
IF %CODE% LEQ 11 GOTO gamefile
GOTO lockfile

:done
SET WHY=done, SLVICTOR.TXT says what was made
GOTO report

:over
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
SET WHY=a game file or PADLOCK.$$$ could not be used
GOTO failed
:options
SET WHY=an option or SLVICTOR.OPT stopped the run
GOTO failed
:bulletins
SET WHY=a bulletin could not be made, the others were
GOTO failed
:oldlock
SET WHY=an old PADLOCK.$$$ of another node stops the bulletins
GOTO failed
:values
SET WHY=SLVICTOR.VAL cannot be read
GOTO failed
:ended
SET WHY=Windows ended SLVICTOR.EXE
GOTO failed
:lockfile
SET WHY=PADLOCK.$$$ could not be used
GOTO failed

:failed
REM Also on standard error, which the board's event log keeps.
>&2 ECHO slvictor exit code %CODE%: %WHY%, see SLVICTOR.TXT
:report
>>SLVICTOR.LOG ECHO %DATE% %TIME% exit code %CODE%: %WHY%
EXIT /B %CODE%
