#!/usr/bin/env bash
# The browser edition's benchmark (web/build/bench/lab.mjs): how fast the laboratory's
# worker repeats runs and computes its theory while the canvas plays a run, and whether the
# page keeps its pace meanwhile. Prints the figures; judges nothing. web/build/prepare.sh
# installs what is missing and builds the bundle it measures.
set -euo pipefail
CHECK=web/build/bench.sh
source "$(dirname "$0")/prepare.sh"
node build/bench/lab.mjs
