#!/usr/bin/env bash
# Installs what is missing, builds the benchmark, the sample writer and the other station's program
# the benchmark starts (not the test suite), writes the 5-year sample database once
# (build/sample-5y.db) and runs the benchmark on it; the results table, with each path's spread
# over its runs, goes to build/bench-results.md.
# Extra arguments go to the benchmark (for example --detail, or --benchmark_filter=record).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
# The same build as the program's and the tests' (scripts/build.sh), of these targets alone.
./scripts/build.sh vellidor-bench vellidor-sample-db vellidor-startup-probe vellidor-replay vellidor-test-station report_fonts
if [ ! -f build/sample-5y.db ]; then
  # The sample's administrator only matters when the program itself is started on the file.
  VELLIDOR_ADMIN_NAME="${VELLIDOR_ADMIN_NAME:-admin}" \
  VELLIDOR_ADMIN_PASSWORD="${VELLIDOR_ADMIN_PASSWORD:-$(head -c 12 /dev/urandom | base64)}" \
    ./build/vellidor-sample-db build/sample-5y.db
fi
unset VELLIDOR_ADMIN_NAME VELLIDOR_ADMIN_PASSWORD  # the sample's writer alone needed them
exec ./build/vellidor-bench --db build/sample-5y.db --report build/bench-results.md "$@"
