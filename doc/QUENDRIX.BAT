@ECHO OFF
REM QUENDRIX.BAT: one node of a Telegard 2.7 board in DOSBox, with
REM Quendrix on the host adding each caller to the callers screen.
REM
REM CALL QUENDRIX.BAT NODE2 runs the node named NODE2 (without a name,
REM NODE1): start it in the board's main directory, the one with
REM STATUS.DAT, while "quendrix --watch" runs on the host in that same
REM directory. For another screen change CALLERS.ANS. To end the loop,
REM create NODE2.END (on the host or in DOS): it ends the next time
REM Telegard quits.
SET QNODE=%1
IF "%QNODE%"=="" SET QNODE=NODE1
IF EXIST %QNODE%.END DEL %QNODE%.END
:NEXT
REM -Q: Telegard quits after the call instead of waiting for the next one.
CALL BBS -Q
REM Ask for the run; the runner removes the request once it has answered.
ECHO CALLERS.ANS>%QNODE%.QRQ
ECHO Waiting for quendrix --watch on the host to answer %QNODE%.QRQ...
:WAIT
IF EXIST %QNODE%.QRQ GOTO WAIT
REM The exit code, then what the run printed and what it did.
TYPE %QNODE%.QRS
REM DOSBox keeps a copy of the directory, and sees a file the host made
REM only once RESCAN has read the directory again.
RESCAN >NUL
IF EXIST %QNODE%.END GOTO END
GOTO NEXT
:END
DEL %QNODE%.END
SET QNODE=
