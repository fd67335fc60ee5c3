-- string concatenation, table.concat, table.insert and interning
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
  table.insert(words, "w" .. math.mod(i, 5000))
end
print(table.getn(words))
local acc = ""
for i = 1, 10000 do acc = acc .. "x" end
print(string.len(acc))
local total = 0
for i = 1, 300000 do
  local k = "key" .. math.mod(i, 1000) .. ":" .. i
  total = total + string.len(k)
end
print(total)
