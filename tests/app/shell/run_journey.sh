#!/usr/bin/env bash
# Runs the journey test the one time a test run needs it, in a HOME of its own, with its local
# backend recording every session token it issues and every sync-target header value it receives,
# and keeps what the run left in RUN_DIR: its standard output and error merged (shown here too, as
# ctest would show them), its data directory, its HOME, that record and its exit status.
# tst_secrets_after_journey then looks for the secrets in all of it.
#   run_journey.sh RUN_DIR JOURNEY_EXECUTABLE [ARGUMENTS...]
set -uo pipefail

run_dir=$1
shift
rm -rf "$run_dir" # nothing of an earlier run may pass for this one's
mkdir -p "$run_dir/home" "$run_dir/data"
export HOME="$run_dir/home"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export VEK_DEV_BACKEND_SECRETS_LOG="$run_dir/secrets"
export VEK_JOURNEY_DATA_DIR="$run_dir/data"

"$@" 2>&1 | tee "$run_dir/output"
status=${PIPESTATUS[0]}
echo "$status" >"$run_dir/status"
exit "$status"
