-- table.sort with comparator functions over records and numbers
local mod = math.mod or math.fmod
local getn = table.getn or rawlen
local seed = 42
local function random(n)
  seed = mod(seed * 1309 + 13849, 65536)
  return mod(seed, n)
end

local checksum = 0
for r = 1, 6 do
  seed = 42 + r
  local recs = {}
  for i = 1, 8000 do
    recs[i] = {name = "n" .. random(1000), age = random(90), id = i}
  end
  -- records on two fields, comparisons through a closure
  table.sort(recs, function(a, b)
    if a.age ~= b.age then return a.age < b.age end
    if a.name ~= b.name then return a.name < b.name end
    return a.id < b.id
  end)
  for i = 1, getn(recs), 97 do checksum = mod(checksum * 7 + recs[i].id, 1000003) end
  -- numbers descending
  local nums = {}
  for i = 1, 15000 do nums[i] = random(50000) end
  table.sort(nums, function(a, b) return a > b end)
  for i = 1, getn(nums), 101 do checksum = mod(checksum * 7 + nums[i], 1000003) end
  -- strings with the default order
  local strs = {}
  for i = 1, 6000 do strs[i] = "s" .. random(20000) end
  table.sort(strs)
  checksum = mod(checksum + string.len(strs[1] .. strs[getn(strs)]), 1000003)
end
print(checksum)
