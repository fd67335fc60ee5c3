#!/usr/bin/env bash
# The main state and four script threads fill memory at once under an
# address-space limit, round after round, each in a pcall, with tables and
# strings of many sizes, every seventh kept, the rest dropped, collected now
# asked for and now at the state's pace: each state's pool maps chunks and
# parts of chunks, and after each refusal gives back empty pages wherever
# they lie and the unused ends of pages in use, while the others map what
# it gave back. No run crashes, and no state finds a kept table changed.
# A round that finds no memory to start (the others hold it) is one round
# less, and a thread whose run ends on "not enough memory" ends as any
# thread does. Q47HOST.
source "$(dirname "$0")/../support/out_of_memory_runs.sh"

cat > rounds.q47script <<'SCRIPT'
local changed = 0
local function Round(round)
  local keep, n = {}, 0
  pcall(function()
    while true do
      n = n + 1
      local size, length = math.mod(n * 37, 300), math.mod(n * 13, 700)
      local t = {n}
      for i = 2, size do t[i] = i end
      t.length = length
      t.key = string.rep("k", length) .. n
      if math.mod(n, 5) == 0 then for i = 1, math.mod(n, 40) do t["h" .. i] = i end end
      if math.mod(n, 7) == 0 then keep[table.getn(keep) + 1] = t end
    end
  end)
  -- checked without allocating: memory is full
  for i = 1, table.getn(keep) do
    local t = keep[i]
    local m, count = t[1], table.getn(t)
    local _, last = string.find(t.key, "^k*")
    if last ~= t.length or t.length ~= math.mod(m * 13, 700) or count ~= math.max(1, math.mod(m * 37, 300))
       or t[count] ~= (count == 1 and m or count) then
      changed = changed + 1
    end
  end
  keep = nil
  if math.mod(round, 2) == 0 then collectgarbage() end
end
function Rounds(rounds)
  for round = 1, rounds do pcall(Round, round) end
  if changed > 0 then print("changed: " .. changed) end
end
SCRIPT
printf 'dofile("rounds.q47script")\nfunction OnThreadRun()\n  Rounds(4)\n  return false\nend\n' > filler.q47script
cat > fill_together.q47script <<'SCRIPT'
dofile("rounds.q47script")
local names = {"filler1", "filler2", "filler3", "filler4"}
function OnStateRun()
  for i = 1, 4 do pcall(q47app.createThread, q47app, names[i], "filler.q47script", 0, nil, "") end
  Rounds(3)
  -- what the threads still hold may leave this state no memory for a while
  for i = 1, 4 do
    while true do
      local ok, exists = pcall(q47app.threadExists, q47app, names[i])
      if ok and not exists then break end
      pcall(q47app.sleep, q47app, 1)
    end
  end
  print("done")
end
SCRIPT

host_start_size
# KiB above the host's size at its start: four threads' stacks (8 MB each)
# and little more, up to a few states' worth of tables
rooms=(40000 60000 90000)
for i in "${!rooms[@]}"; do run "$i" fill_together.q47script $((base + rooms[i])) & done
wait
for i in "${!rooms[@]}"; do
  expect_run "$i" done "four threads and the main state filling memory under $((base + rooms[i])) KiB"
  if grep -q changed "out$i"; then
    echo "FAIL under $((base + rooms[i])) KiB a kept table changed: $(grep changed "out$i" | head -n 3)"
    status=1
  fi
done
exit $status
