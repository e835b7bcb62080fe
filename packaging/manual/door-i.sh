# The door runs on status 0 or 3 alone.
emushift /I
case $? in
0 | 3) ;;
*) echo "The drop file could not be prepared." >&2; exit 1 ;;
esac
./thedoor
emushift /O
