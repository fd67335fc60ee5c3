-- string concatenation, table.concat, table.insert and interning
-- (math.mod and table.getn go by other names in later interpreters, which
-- the benchmark also runs)
local mod = math.mod or math.fmod
local getn = table.getn or rawlen
local parts = {}
local n = 0
for i = 1, 200000 do
  n = n + 1
  parts[n] = "item" .. i
end
local s = table.concat(parts, ",")
print(string.len(s))
local words = {}
for i = 1, 100000 do
  table.insert(words, "w" .. mod(i, 5000))
end
print(getn(words))
local acc = ""
for i = 1, 10000 do acc = acc .. "x" end
print(string.len(acc))
local total = 0
for i = 1, 300000 do
  local k = "key" .. mod(i, 1000) .. ":" .. i
  total = total + string.len(k)
end
print(total)
