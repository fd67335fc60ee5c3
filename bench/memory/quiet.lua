-- a level of 1.2 million small objects dropped, then rounds of little work
-- (a second each): resident memory after each round
local function resident()
  local f = io.open("/proc/self/status")
  local _, _, kb = string.find(f:read("*a"), "VmRSS:%s*(%d+)")
  f:close()
  return tonumber(kb)
end
local level = {}
for i = 1, 400000 do level[i] = {i, {}, tostring(i)} end
print("level", resident())
level = nil
-- the collection that finds the level dropped comes at the collector's pace
local last = gcinfo()
while gcinfo() >= last do last = gcinfo() local x = {} end
local keep, hold = {}, {}
for i = 1, 30000 do hold[i] = {i} end
for round = 1, 10 do
  local t0 = os.clock()
  local n = 0
  while os.clock() - t0 < 1 do
    n = n + 1
    if math.mod(n, 40) == 0 then keep[math.mod(n / 40, 100) + 1] = {n} end
  end
  print(round, resident(), gcinfo())
end
