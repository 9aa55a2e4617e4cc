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
REM RESCAN is a program: while it runs DOSBox draws this window and takes
REM its keys (Ctrl-F9). It also reads the directory again, as DOSBox sees
REM a file the host made (an answer, NODE2.END) only after it.
RESCAN >NUL
REM What the runner waits for, when it says: shown once.
IF EXIST %QNODE%.QRW TYPE %QNODE%.QRW
IF EXIST %QNODE%.QRW DEL %QNODE%.QRW
IF EXIST %QNODE%.QRQ GOTO WAIT
REM The exit code, then what the run printed and what it did.
TYPE %QNODE%.QRS
IF EXIST %QNODE%.END GOTO END
GOTO NEXT
:END
DEL %QNODE%.END
SET QNODE=
