#!/usr/bin/env bash
# Programs that run out of memory, run by q47lua under a table of
# address-space limits: each ends with the answer it prints at every limit,
# never with a crash or another error. Q47LUA.
source "$(dirname "$0")/../support/out_of_memory_runs.sh"

# Coroutines whose stacks a recursion grew and left, still reachable as
# memory runs out: the collection then halves their stacks and finds no
# memory for it. Objects reached before (the standard error's handle, a
# table) stay alive through that collection and the next.
cat > shrinks.q47script <<'SCRIPT'
local function rec(n) if n == 0 then return 0 end return 1 + rec(n - 1) end
local function body() rec(150) coroutine.yield() end
local cos, live = {}, {}
for i = 1, 200 do live[i] = {i} end
local block = string.rep("x", 65536)
local pieces, n = nil, 0
pcall(function() while true do n = n + 1 pieces = {pieces, n .. block} end end)
for i = 1, 4 do pieces = pieces[1] end
collectgarbage()
for i = 1, 20 do local co = coroutine.create(body) coroutine.resume(co) cos[i] = co end
local head
pcall(function() while true do head = {head} end end)
pcall(collectgarbage)
head, pieces = nil, nil
collectgarbage()
local sum = 0
for i = 1, 200 do sum = sum + live[i][1] end
io.stderr:write("")
print(sum)
SCRIPT

# Small tables dropped, two collections of the state's own pace, then long
# strings: the chunks the pool kept empty for the tables' peak go back to
# the system for the strings.
cat > kept_for_peaks.q47script <<'SCRIPT'
local t = {} for i = 1, 300000 do t[i] = {} end
t = nil
local collections, last = 0, gcinfo()
while collections < 2 do local x = {} local now = gcinfo() if now < last then collections = collections + 1 end last = now end
local big = {}
local ok, err = pcall(function() for i = 1, 40 do big[i] = string.rep(string.char(64 + i), 1048576) end end)
print(ok and "done" or err)
SCRIPT

# Rounds of long strings until memory runs out, then small tables with
# short strings until it runs out again: once the system refused the pool a
# chunk, the small blocks still come from the pool's pages, as many as the
# system gives, not each alone from the C heap, and each round fits about
# as many as the one before.
cat > rounds.q47script <<'SCRIPT'
local block = string.rep("x", 100000)
local fewest
for round = 1, 3 do
  local n, x, big = 0, {}, {}
  pcall(function() local i = 0 while true do i = i + 1 big[i] = i .. block end end)
  big = nil
  collectgarbage()
  pcall(function() for i = 1, 1e9 do x[i] = {i, tostring(i)} n = i end end)
  x = nil
  collectgarbage()
  if fewest == nil or n < fewest then fewest = n end
end
print(fewest >= 172000 and "at least 172,000 tables in each round" or fewest)
SCRIPT

# script | limits (KiB) | its last line of output
cases=(
  "shrinks.q47script|30000 60000|20100"
  "kept_for_peaks.q47script|59000 60000 62000|done"
  "rounds.q47script|36000|at least 172,000 tables in each round"
)
runs=()
for i in "${!cases[@]}"; do
  IFS='|' read -r script limits expected <<<"${cases[$i]}"
  for limit in $limits; do
    runs+=("$i-$limit|$script|$limit|$expected")
  done
done
# four runs at a time
for i in "${!runs[@]}"; do
  IFS='|' read -r index script limit expected <<<"${runs[$i]}"
  run "$index" "$script" "$limit" &
  if [ $((i % 4)) = 3 ]; then wait; fi
done
wait
for i in "${!runs[@]}"; do
  IFS='|' read -r index script limit expected <<<"${runs[$i]}"
  expect_run "$index" "$expected" "$script under $limit KiB"
done
exit $status
