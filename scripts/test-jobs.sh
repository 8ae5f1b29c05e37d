#!/usr/bin/env bash
# How many tests `make test` runs at once on PROCESSORS (by default those this process may use: nproc counts
# taskset's and the cgroup's limits). The browser and window tests mostly wait on the game's real clock, so
# two more run than there are processors; on two processors, twice as many took as long and timed tests out.
#   test-jobs.sh [PROCESSORS]
processors=${1:-$(nproc)}
echo $((processors + 2))
