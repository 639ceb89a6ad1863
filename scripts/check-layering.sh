#!/usr/bin/env bash
# Fails when a source file includes from a layer above its own. The layers, lowest first:
# platform <- common <- areas <- app, and the areas among themselves
# reports <- sheets <- (analysis, settings, reference): an area of that row includes none of the
# others in it, so no two areas can include each other; the upkeep (backup, restore, tidy-up) sits
# above reference, whose check of a file against the schema a restore asks. Within platform, the
# database's files (dbfiles) lie below the connections (db).
set -uo pipefail
src=${1:-"$(dirname "$0")/../src"}
cd "$src" || exit 2

allowed() {  # allowed <folder of the including file>: the folders it may include from
    case "$1" in
        platform) echo "platform" ;;
        common) echo "platform common" ;;
        reports) echo "platform common reports" ;;
        sheets) echo "platform common reports sheets" ;;
        upkeep) echo "platform common reports sheets reference upkeep" ;;
        app | main.cpp) echo "*" ;;
        *) echo "platform common reports sheets $1" ;;  # analysis, settings, reference
    esac
}

bad=0
while IFS= read -r file; do
    layer=${file%%/*}
    ok=$(allowed "$layer")
    [ "$ok" = "*" ] && continue
    while IFS= read -r line; do
        target=$(sed -E 's/^[0-9]+:#include "([^/"]+)\/.*/\1/' <<<"$line")
        [ -d "$target" ] || continue  # a file beside it or a library header
        if ! grep -qw -- "$target" <<<"$ok"; then
            echo "$file:${line%%:*}: $layer includes from $target"
            bad=1
        fi
    done < <(grep -nE '^#include "[^"]+/' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

# Within platform, the database's files lie below the connections: platform/dbfiles includes
# nothing of the program outside itself.
while IFS= read -r line; do
    echo "${line%%:#include*}: platform/dbfiles includes from outside itself"
    bad=1
done < <(grep -nE '^#include "[^"]+/' platform/dbfiles/*.h platform/dbfiles/*.cpp | grep -v '#include "platform/dbfiles/')

[ $bad -eq 0 ] && echo "layering: every include points down"
exit $bad
