#!/usr/bin/env bash
# Installs what is missing, builds, creates the database if there is none, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
if [ ! -f build/data_link.db ]; then
  echo "No database yet: creating build/data_link.db (you choose the administrator's name and password)."
  ./build/vellidor --init-db
fi
exec ./build/vellidor "$@"
