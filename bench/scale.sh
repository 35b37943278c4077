#!/bin/sh
# The scale runs: every measured job over 10,000, 100,000 and 1,000,000
# synthetic records, each job a process of its own so that its peak memory is
# its own. The databases are generated once and kept in DATA (outside the
# source tree; about 430 MB at a million records). Each job's figures, with
# the reference it prints beside them, go to DATA/logs/SIZE-JOB.log; the last
# lines are the peak resident memory of every run. The import jobs (exchange,
# clash: replace and compare) build their own databases of each size.
#
#   bench/scale.sh BUILD_DIR [DATA] [SIZES] [JOBS]
#   bench/scale.sh build /work/scale-data "10000 100000" "check export"
set -eu
build=$(cd "${1:?build folder}" && pwd)
data=${2:-/work/scale-data}
sizes=${3:-10000 100000 1000000}
jobs=${4:-list check summary export statfiles maintenance exchange clash}
bench="$build/bench/tq_bench"
mkdir -p "$data/logs"

for n in $sizes; do
    db="$data/scale-$n.mdb"
    if [ ! -f "$db" ]; then
        echo "generating $n records into $db"
        "$bench" generate --records "$n" --keep "$db"
    fi
    for job in $jobs; do
        log="$data/logs/$n-$job.log"
        # Jobs that change their database get a copy of it.
        work="$db"
        case $job in
        check | list)
            work="$data/work-$n.mdb"
            cp "$db" "$work"
            ;;
        esac
        case $job in
        exchange | clash) set -- "$job" --records "$n" ;;
        *) set -- "$job" --db "$work" ;;
        esac
        echo "== $n records: $job"
        /usr/bin/time -v "$bench" "$@" >"$log" 2>"$log.time" || echo "   (failed: see $log)"
        grep -v '^\s*$' "$log" | sed 's/^/   /'
        sed -n 's/^\s*Maximum resident set size (kbytes): \([0-9]*\)/   peak resident memory of the run: \1 KiB/p; s/^\s*Elapsed (wall clock) time[^:]*: /   wall clock of the run: /p' "$log.time"
        [ "$work" = "$db" ] || rm -f "$work"
    done
done
