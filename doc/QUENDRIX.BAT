@ECHO OFF
REM QUENDRIX.BAT: one node of a Telegard 2.7 board in DOSBox, with
REM Quendrix on the host adding each caller to the callers screen.
REM
REM Start it in the board's main directory, the one with STATUS.DAT, while
REM "quendrix --watch" runs on the host in that same directory. For another
REM node change NODE1, for another screen CALLERS.ANS. To end the loop,
REM create NODE1.END: it ends the next time Telegard quits.
IF EXIST NODE1.END DEL NODE1.END
:NEXT
REM -Q: Telegard quits after the call instead of waiting for the next one.
CALL BBS -Q
REM Ask for the run; the runner removes the request once it has answered.
ECHO CALLERS.ANS>NODE1.QRQ
:WAIT
REM DOSBox keeps a copy of the directory: RESCAN reads it again.
RESCAN
IF EXIST NODE1.QRQ GOTO WAIT
TYPE NODE1.QRS
IF EXIST NODE1.END GOTO END
GOTO NEXT
:END
DEL NODE1.END
