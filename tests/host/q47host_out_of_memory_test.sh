#!/usr/bin/env bash
# A script that fills memory until none is left, run by q47host under a
# table of address-space limits: at the top level of the entry script, in
# OnStateRun, at the top level of a script thread's file, in a script
# thread's OnThreadRun (also before that thread's first string join), in
# listeners that the main state and script threads run in each other's
# states, while the host builds a script thread's new state, while the host
# copies a long string for a script's call, and before a script thread is
# made once what filled memory was dropped. The host reports the script
# state's memory error as it reports any error nothing handled ("ERROR: ...
# not enough memory", exit code 3), or, for a script thread's own run, ends
# that thread and goes on, or gives it to a pcall; it never aborts. The
# working folder holds a few dozen files, as the folders where the abort was
# seen did. Q47HOST.
source "$(dirname "$0")/../support/out_of_memory_runs.sh"
for i in $(seq 1 40); do echo "$i" > "file$i.txt"; done

# Most of the memory goes in pieces of 64 KB, the rest in small tables, where
# memory runs out.
fill='local block, big, n = string.rep("x", 65536), nil, 0
  pcall(function() while true do n = n + 1 big = {big, n .. block .. n} end end)
  local x = {} for i = 1, 1e9 do x[i] = {i, tostring(i)} end'
echo "$fill" > top_level.q47script
printf 'function OnStateRun()\n  %s\nend\n' "$fill" > state_run.q47script
printf 'function OnStateRun()\n  q47app:createThread("filler", "top_level.q47script", 0, nil, "")\nend\n' \
  > thread_file.q47script
printf 'function OnThreadRun()\n  %s\n  return false\nend\n' "$fill" > filler_run.q47script
cat > thread_run.q47script <<'SCRIPT'
function OnStateRun()
  q47app:createThread("filler", "filler_run.q47script", 0, nil, "")
  while q47app:threadExists("filler") do q47app:sleep(1) end
  print("the main state goes on")
end
SCRIPT

# A script thread whose first string join comes after memory has run out
# (small tables fill what is left): the join fails as any allocation does,
# or succeeds, and the thread ends as usual. Until its state is gone the
# process has no memory left for anyone: should the main state's waiting
# loop need some meanwhile (seen on a busy machine), the run ends with its
# error as any other does (the "0or3" below); it never aborts.
cat > late_join_worker.q47script <<'SCRIPT'
function OnThreadRun()
  local head
  pcall(function() while true do head = {head} end end)
  pcall(function() return tostring(head) .. "-" end)
  head = nil
  return false
end
SCRIPT
sed 's/filler_run/late_join_worker/' thread_run.q47script > late_join.q47script

# The main state and four script threads publish into each other's
# listeners, which keep what they build, while each state's own loop goes on:
# whichever call runs out, the states end their subscriptions as the run
# ends, out of memory too.
keep='keep = {}
function Keep(n) local t = {} for i = 1, 100 do t[i] = tostring(n) .. "-" .. i end table.insert(keep, t) end'
cat > storm.q47script <<SCRIPT
$keep
function OnPing(n)
  Keep(n)
  if math.mod(n, 3) == 0 then q47events:publishUserEvent("pong", n + 1) end
end
function OnStateRun()
  q47events:subscribeUserEvent("ping", "OnPing")
  for i = 1, 4 do q47app:createThread("storm" .. i, "storm_thread.q47script", 0, nil, "") end
  for n = 1, 1e9 do q47events:publishUserEvent("pong", n) Keep(-n) end
end
SCRIPT
cat > storm_thread.q47script <<SCRIPT
$keep
OnPong = Keep
function OnThreadRun()
  q47events:subscribeUserEvent("pong", "OnPong")
  for n = 1, 1e9 do
    q47events:publishUserEvent("ping", n)
    coroutine.wrap(function() q47events:publishUserEvent("ping", n * 3) end)()
  end
  return false
end
SCRIPT

# Memory filled with pieces of 4 KB, then given back one piece at a time:
# after each the script creates a script thread (the host builds a new script
# state and the thread it makes call threads on, and the system the thread and
# its stack) and calls a host function from a coroutine it has just made (the
# host wraps the coroutine). Each fails with "not enough memory" or works, and
# creating threads works again once enough has come back. A thread's stack
# needs address space that the small tables above the pieces hold till the
# end: the C library keeps the stacks of ended threads for new ones, and four
# threads end before memory is filled, so that their stacks are there. The
# thread's script file is empty, so that nothing but its load runs in the new
# state; a load that finds no memory is a memory error too. The pieces differ
# from each other at their start and throughout (the string table hashes
# every 126th character of such a long string), filling them makes no
# garbage, and small tables take what they leave: the first step gives back
# one piece and nothing more, so that the first states fail as they begin. An
# error outside the steps' pcalls (the stack of the loop, which cannot grow)
# ends one pass of the loop; the next goes on.
: > empty_script.q47script
cat > create_sweep.q47script <<'SCRIPT'
local blocks = {}
for i = 1, 64 do blocks[i] = string.rep(string.char(47 + i), 4000) end
local names = {"s1", "s2", "s3", "s4"}
local app, create = q47app, q47app.createThread
local dump = function() LuaDumpObject(nil, "k", 1) end
local wrapped = function() coroutine.wrap(dump)() end
for _, name in ipairs(names) do create(app, name, "empty_script.q47script", 0, nil, "") end
for _, name in ipairs(names) do while app:threadExists(name) do app:sleep(1) end end
local pieces, n = nil, 0
local fill = function() while true do n = n + 1 pieces = {pieces, n .. blocks[math.mod(n, 64) + 1] .. n} end end
local crumbs
local crumble = function() while true do crumbs = {crumbs} end end
local failed, made = false, 0
local sweep = function()
  while pieces ~= nil and made < 3 do
    pieces = pieces[1]
    collectgarbage()
    if pcall(create, app, names[math.mod(n, 4) + 1], "empty_script.q47script", 0, nil, "") then
      if failed then made = made + 1 end
    else
      failed = true
    end
    pcall(wrapped)
    n = n + 1
  end
end
pcall(fill)
pcall(crumble)
while pieces ~= nil and made < 3 do pcall(sweep) end
pieces, crumbs = nil, nil
pcall(collectgarbage)
print(failed and made == 3 and "made once memory came back" or "never failed, or never made again")
SCRIPT

# The host's own copies of a long string find no memory once memory is filled
# beside it (the dump's texts, a wide string widened to be read as a number):
# the calls' pcalls catch "not enough memory", which passed them as the
# host's std::bad_alloc and ended the run.
cat > host_copies.q47script <<'SCRIPT'
local block = string.rep("x", 65536)
local function filled(work)
  local pad, count = nil, 0
  pcall(function() while true do count = count + 1 pad = {pad, count .. block} end end)
  local ok, message = pcall(work)
  pad = nil
  collectgarbage()
  return ok and "no error" or message
end
local text = string.rep("t", 1048576)
local wide = towstring(string.rep(" ", 1048575) .. "1")
local dumped = filled(function() LuaDumpObject(nil, "k", text) end)
local read = filled(function() return wide + 1 end)
print("dump: " .. dumped .. ", wide number: " .. read)
SCRIPT

# Memory filled in a pcall with tables and strings of every length the
# state's pages serve, then dropped and collected: the collection gives the
# pages back to the system, addresses too, so that a script thread (its
# stack, its state) can be made after it. The thread tells the main state
# that it ran. The strings repeat their number throughout, so that the
# characters the string table hashes differ from one to the next: strings
# that differed in their last digits only fell into a few chains, and the
# fill took 4 s of processor time under the highest limit, most of it
# comparing them.
cat > comes_back.q47script <<'SCRIPT'
ran = false
function OnRan() ran = true end
function OnStateRun()
  local head, n = nil, 0
  pcall(function() while true do n = n + 1 head = {head, string.sub(string.rep(n .. "-", 150), 1, math.mod(n, 1000))} end end)
  head = nil
  collectgarbage()
  q47events:subscribeUserEvent("ran", "OnRan")
  q47app:createThread("after", "ran.q47script", 0, nil, "")
  while q47app:threadExists("after") do q47app:sleep(1) end
  print(ran and "a thread ran once memory came back" or "no thread ran")
end
SCRIPT
printf 'function OnThreadRun()\n  q47events:publishUserEvent("ran", 0)\n  return false\nend\n' > ran.q47script

# entry script | exit code | what the run reports: a line of standard error
# beside the banner (3; script threads still running as the host ends may
# report their own errors after it), or the last line of standard output (0)
cases=(
  "top_level.q47script|3|^ERROR: .*not enough memory$"
  "state_run.q47script|3|^ERROR: .*not enough memory$"
  "thread_file.q47script|3|^ERROR: .*not enough memory$"
  "thread_run.q47script|0|^the main state goes on$"
  "late_join.q47script|0or3|^the main state goes on$|^ERROR: .*not enough memory$"
  "storm.q47script|3|^ERROR: .*not enough memory$"
  "create_sweep.q47script|0|^made once memory came back$"
  "host_copies.q47script|0|^dump: not enough memory, wide number: not enough memory$"
  "comes_back.q47script|0|^a thread ran once memory came back$"
)
limits=(100000 150000 250000)

# The cases of one limit run side by side.
for limit in "${limits[@]}"; do
  for i in "${!cases[@]}"; do
    IFS='|' read -r script code ending otherwise <<<"${cases[$i]}"
    run "$i" "$script" "$limit" &
  done
  wait
  for i in "${!cases[@]}"; do
    IFS='|' read -r script code ending otherwise <<<"${cases[$i]}"
    actual=$(cat "code$i")
    if [ "$code" = 0or3 ]; then
      if [ "$actual" = 3 ]; then code=3 ending=$otherwise; else code=0; fi
    fi
    if [ "$code" = 3 ]; then
      last=$(grep -v '^-' "err$i" | grep -E "$ending" | tail -n 1)
      [ -n "$last" ] || last=$(grep -v '^-' "err$i" | tail -n 1)
    else
      last=$(tail -n 1 "out$i")
    fi
    if [ "$actual" != "$code" ] || ! [[ "$last" =~ $ending ]]; then
      echo "FAIL $script under $limit KiB: exit code $actual (expected $code), reported: $last"
      grep -v '^-' "err$i" | tail -n 3
      status=1
    fi
  done
done
# A thread whose worker the system cannot make (each thread's stack is as
# large as the stack limit, which here exceeds the address space left) is
# the script's "not enough memory", which its pcall catches, and is not
# listed. The case needs a soft stack limit above the hard one this shell may
# have.
cat > thread_refused.q47script <<'SCRIPT'
function OnStateRun()
  local ok, message = pcall(q47app.createThread, q47app, "filler", "filler_run.q47script", 0, nil, "")
  print(ok, message, q47app:threadExists("filler"))
end
SCRIPT
if (ulimit -S -s 1000000) 2>/dev/null; then
  (ulimit -S -s 1000000 && ulimit -v 400000 && exec timeout 300 "$host" thread_refused.q47script) >out 2>err
  actual=$?
  if [ "$actual" != 0 ] || [ "$(tail -n 1 out)" != "false	not enough memory	false" ]; then
    echo "FAIL a thread that cannot start: exit code $actual, ended with: $(tail -n 1 out)"
    status=1
  fi
else
  echo "a thread that cannot start: not tried, the hard stack limit is below 1000000 KiB"
fi
exit $status
