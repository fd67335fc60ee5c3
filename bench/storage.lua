-- Storage: a tree of arrays built recursively (allocation of many tables,
-- the collector under pressure)
local mod = math.mod or math.fmod
local seed = 74755
local function nextRandom()
  seed = mod(seed * 1309 + 13849, 65536)
  return seed
end
local count
local function buildTreeDepth(depth)
  count = count + 1
  if depth == 1 then
    local n = mod(nextRandom(), 10) + 1
    local a = {}
    for i = 1, n do a[i] = 0 end
    return a
  end
  local arr = {}
  for i = 1, 4 do arr[i] = buildTreeDepth(depth - 1) end
  return arr
end
local total = 0
for r = 1, 60 do
  seed = 74755
  count = 0
  buildTreeDepth(7)
  total = total + count
end
print(total)
