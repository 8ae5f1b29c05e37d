#!/usr/bin/env bash
# How many tests `make test` runs at once on PROCESSORS (by default those this process may use: nproc counts
# taskset's and the cgroup's limits). The browser and window tests mostly wait on the game's real clock, so
# four more run than there are processors: on two processors -j 6 took 210 s where -j 4 left each processor
# idle a sixth of the time (254 s); -j 8 took 177 s, but a browser test's five-second window then ran out.
#   test-jobs.sh [PROCESSORS]
processors=${1:-$(nproc)}
echo $((processors + 4))
