#!/usr/bin/env bash
# q47physics:init after memory has run out, run by q47host under a table of
# address-space limits, in the main state and in a script thread: memory is
# filled with pieces of 16 KB and then small tables, and init is tried in a
# pcall again and again, one piece given back before each of the first 20
# tries and then twice as many each time. Every try answers "not enough
# memory" (the physics library's creation of a world, its first large
# blocks included, fails whole) until one makes the world, which then steps
# a falling box; the host never dies. Q47HOST.
source "$(dirname "$0")/../support/out_of_memory_runs.sh"
printf '%s\n' "v -0.5 -0.5 -0.5" "v 0.5 -0.5 -0.5" "v 0.5 0.5 -0.5" "v -0.5 0.5 -0.5" \
  "v -0.5 -0.5 0.5" "v 0.5 -0.5 0.5" "v 0.5 0.5 0.5" "v -0.5 0.5 0.5" \
  "f 1 4 3 2" "f 5 6 7 8" "f 1 2 6 5" "f 4 8 7 3" "f 1 5 8 4" "f 2 3 7 6" > box.obj

# Between the tries nothing allocates: what a try answers is kept in numbers.
sweep='local block = string.rep("x", 16000)
  local init = function() return q47physics:init(0, -9.8, 0.6, 0.5, 0, 0, 1000, false, 100, 0, false) end
  local pieces, n, crumbs = nil, 0, nil
  pcall(function() while true do n = n + 1 pieces = {pieces, n .. block .. n} end end)
  pcall(function() while true do crumbs = {crumbs} end end)
  local failed, other, made, try = 0, 0, false, 0
  while not made and pieces ~= nil do
    try = try + 1
    local ok, result = pcall(init)
    if ok then made = result elseif result == "not enough memory" then failed = failed + 1 else other = other + 1 end
    crumbs = nil
    local give = 1
    if try > 20 then give = math.pow(2, try - 20) end
    for i = 1, give do if pieces ~= nil then pieces = pieces[1] end end
    pcall(collectgarbage)
  end
  pieces, crumbs = nil, nil
  collectgarbage()
  if not made then made = init() end
  local box = q47world:createUnit()
  q47world:setEntityModelName(box, "box.obj")
  q47world:setEntityPosition(box, "0 10 0")
  q47physics:setEntityMass(box, 1)
  q47world:addUnit(box)
  q47physics:update(100)
  local fell = q47world:getEntityPosition(box) ~= "0.000 10.000 0.000"
  print("failed " .. (failed > 0 and "with not enough memory" or "never") .. ", otherwise " .. other ..
        ", made " .. tostring(made) .. ", steps " .. tostring(fell))
  q47world:unload()
  q47physics:destroy()'
printf 'function OnStateRun()\n  %s\nend\n' "$sweep" > main_state.q47script
printf 'function OnThreadRun()\n  %s\n  return false\nend\n' "$sweep" > sweeper.q47script
cat > script_thread.q47script <<'SCRIPT'
function OnStateRun()
  q47app:createThread("sweeper", "sweeper.q47script", 0, nil, "")
  while q47app:threadExists("sweeper") do q47app:sleep(1) end
end
SCRIPT

expected="failed with not enough memory, otherwise 0, made true, steps true"
for limit in 80000 160000 400000; do
  for script in main_state script_thread; do
    run "-$script" "$script.q47script" "$limit" &
  done
  wait
  for script in main_state script_thread; do
    expect_run "-$script" "$expected" "$script under $limit KiB"
  done
done
exit $status
