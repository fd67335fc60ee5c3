-- a program whose heap swings: levels of small tables built and dropped,
-- collected at the collector's pace
local levels = 0
for round = 1, 30 do
  local level = {}
  for i = 1, 200000 do level[i] = {i, {}} end
  levels = levels + table.getn(level)
end
print(levels)
