#!/usr/bin/env bash
# Each engine made for the first time by a script thread, or by a listener
# that a script thread's publication runs in the main state, once memory has
# run out, under a table of address-space limits. The script fills memory,
# then asks for the engine (a pcall each time), giving back one piece of
# memory after each failure: every failure is the usual "not enough memory",
# which the pcall catches, and the engine is made once enough has come back;
# the host never aborts or hangs, and ends as usual. Q47HOST.
source "$(dirname "$0")/../support/out_of_memory_runs.sh"

# engine | the call that makes it first
engines=(
  "world|q47world:createUnit()"
  "graphics|q47graphics:getCurrentDriverName()"
  "physics|q47physics:isInitialised()"
  "sound|q47sound:isInitialised()"
  "network|q47net:init(10, 1000, 3, false)"
  "bans|q47net:isIPBanned('10.0.0.1')"
  "keys|q47key:actionExists('jump')"
  "scenario|q47scenario:getName()"
)

# MakeFirst(): fills memory with pieces of 16 KB, each differing from the
# others, and small tables where they no longer fit, then asks for the engine
# until it is made, giving back one piece after each failure. Prints what it
# saw: "failed, then made" when the first asks failed with "not enough
# memory"; any other error ends the asks and is printed.
make_first() {
  cat <<SCRIPT
function MakeFirst()
  local make = function() return $1 end
  local block = string.rep("x", 16000)
  local pieces, n, crumbs = nil, 0, nil
  local failed, made, other = false, false, nil
  local ask = function()
    while not made and other == nil and pieces ~= nil do
      local ok, message = pcall(make)
      if ok then
        made = true
      elseif message == "not enough memory" then
        failed = true
        pieces = pieces[1]
        collectgarbage()
      else
        other = message
      end
    end
  end
  pcall(function() while true do n = n + 1 pieces = {pieces, n .. block .. n} end end)
  pcall(function() while true do crumbs = {crumbs} end end)
  while not made and other == nil and pieces ~= nil do pcall(ask) end
  pieces, crumbs = nil, nil
  pcall(collectgarbage)
  print(other or (made and (failed and "failed, then made" or "made at once")) or "never made")
end
SCRIPT
}

cat > wait.q47script <<'SCRIPT'
function WaitFor(name)
  while q47app:threadExists(name) do q47app:sleep(1) end
  print("the main state goes on")
end
SCRIPT
printf 'function OnThreadRun()\n  q47events:publishUserEvent("make", 0)\n  return false\nend\n' > publisher.q47script

for entry in "${engines[@]}"; do
  IFS='|' read -r engine call <<<"$entry"
  # From a script thread's own run.
  { make_first "$call"
    printf 'function OnThreadRun()\n  MakeFirst()\n  return false\nend\n'
  } > "thread_$engine.q47script"
  cat > "from_thread_$engine.q47script" <<SCRIPT
dofile("wait.q47script")
function OnStateRun()
  q47app:createThread("maker", "thread_$engine.q47script", 0, nil, "")
  WaitFor("maker")
end
SCRIPT
  # From the main state's listener, which the script thread's publication runs.
  { make_first "$call"
    cat <<'SCRIPT'
dofile("wait.q47script")
function OnMake() MakeFirst() end
function OnStateRun()
  q47events:subscribeUserEvent("make", "OnMake")
  q47app:createThread("publisher", "publisher.q47script", 0, nil, "")
  WaitFor("publisher")
end
SCRIPT
  } > "from_listener_$engine.q47script"
done

# The limits where the host aborted (an uncaught std::bad_alloc out of a key
# map's destructor, which made the graphics engine) or hung (the graphics
# engine's teardown waiting for its own making).
limits=(80000 100000 120000 140000)
expected=$'failed, then made\nthe main state goes on'
# Once the state's pages are refused, each small block the script still
# makes takes a kilobyte of the C heap: what is left under a kilobyte in each
# free place may hold an engine's first making, which then succeeds at once.
# That is as sound an answer; each limit must still see some engines fail
# first, so that the failure's way back is tried.
at_once=$'made at once\nthe main state goes on'

scripts=()
for entry in "${engines[@]}"; do
  engine=${entry%%|*}
  scripts+=("from_thread_$engine.q47script" "from_listener_$engine.q47script")
done
# The cases of one limit run side by side.
for limit in "${limits[@]}"; do
  for i in "${!scripts[@]}"; do run "$i" "${scripts[$i]}" "$limit" & done
  wait
  failed_first=0
  for i in "${!scripts[@]}"; do
    actual=$(cat "code$i")
    printed=$(cat "out$i")
    if [ "$printed" = "$expected" ]; then
      failed_first=$((failed_first + 1))
    elif [ "$printed" = "$at_once" ]; then
      printed=$expected
    fi
    if [ "$actual" != 0 ] || [ "$printed" != "$expected" ]; then
      echo "FAIL ${scripts[$i]} under $limit KiB: exit code $actual (134: aborted, 124: hung), printed: $(tr '\n' '/' <"out$i")"
      grep -v '^-' "err$i" | tail -n 3
      status=1
    fi
  done
  if [ "$failed_first" -lt $((${#scripts[@]} / 2)) ]; then
    echo "FAIL under $limit KiB: only $failed_first of ${#scripts[@]} first makings met memory run out"
    status=1
  fi
done
exit $status
