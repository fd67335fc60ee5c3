-- dynamic programming with tables of tables: longest common subsequences
-- with the sequence read back, edit distances, a knapsack over items, and
-- counting lattice paths around blocked cells
local mod = math.mod or math.fmod
local sub = string.sub
local concat = table.concat
local getn = table.getn or rawlen

local seed = 1212
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local letters = {"a", "c", "g", "t"}
local function randomString(n)
  local t = {}
  for i = 1, n do t[i] = letters[rand(4)] end
  return concat(t)
end

local function lcs(a, b)
  local n, m = string.len(a), string.len(b)
  local ca, cb = {}, {}
  for i = 1, n do ca[i] = sub(a, i, i) end
  for j = 1, m do cb[j] = sub(b, j, j) end
  local L = {}
  for i = 0, n do
    local row = {}
    for j = 0, m do row[j] = 0 end
    L[i] = row
  end
  for i = 1, n do
    local row, prev, ai = L[i], L[i - 1], ca[i]
    for j = 1, m do
      if ai == cb[j] then row[j] = prev[j - 1] + 1
      elseif prev[j] >= row[j - 1] then row[j] = prev[j]
      else row[j] = row[j - 1] end
    end
  end
  local out, i, j = {}, n, m
  while i > 0 and j > 0 do
    if ca[i] == cb[j] then out[getn(out) + 1] = ca[i]; i = i - 1; j = j - 1
    elseif L[i - 1][j] >= L[i][j - 1] then i = i - 1
    else j = j - 1 end
  end
  return L[n][m], getn(out)
end

local function editDistance(a, b)
  local n, m = string.len(a), string.len(b)
  local d = {}
  for i = 0, n do d[i] = {[0] = i} end
  for j = 1, m do d[0][j] = j end
  for i = 1, n do
    local row, prev, ai = d[i], d[i - 1], sub(a, i, i)
    for j = 1, m do
      local cost = (ai == sub(b, j, j)) and 0 or 1
      local v = prev[j - 1] + cost
      if prev[j] + 1 < v then v = prev[j] + 1 end
      if row[j - 1] + 1 < v then v = row[j - 1] + 1 end
      row[j] = v
    end
  end
  return d[n][m]
end

local function knapsack(weights, values, capacity)
  local best = {}
  local n = getn(weights)
  best[0] = {}
  for c = 0, capacity do best[0][c] = 0 end
  for i = 1, n do
    local row, prev, w, v = {}, best[i - 1], weights[i], values[i]
    for c = 0, capacity do
      local keep = prev[c]
      if c >= w and prev[c - w] + v > keep then row[c] = prev[c - w] + v else row[c] = keep end
    end
    best[i] = row
  end
  return best[n][capacity]
end

local function paths(size)
  local grid = {}
  for y = 1, size do
    grid[y] = {}
    for x = 1, size do grid[y][x] = (rand(9) == 1) and 0 or 1 end
  end
  grid[1][1] = 1
  local count = {}
  for y = 1, size do
    count[y] = {}
    for x = 1, size do
      local c = 0
      if grid[y][x] == 1 then
        if y == 1 and x == 1 then c = 1 end
        if y > 1 then c = c + count[y - 1][x] end
        if x > 1 then c = c + count[y][x - 1] end
        c = mod(c, 1000003)
      end
      count[y][x] = c
    end
  end
  return count[size][size]
end

local lcsTotal, lenTotal, edits, knap, pathTotal = 0, 0, 0, 0, 0
for round = 1, 14 do
  local a, b = randomString(300), randomString(280)
  local l, n = lcs(a, b)
  lcsTotal = lcsTotal + l
  lenTotal = lenTotal + n
  edits = edits + editDistance(sub(a, 1, 150), sub(b, 1, 140))
  local weights, values = {}, {}
  for i = 1, 60 do weights[i] = rand(40); values[i] = rand(100) end
  knap = knap + knapsack(weights, values, 500)
  pathTotal = mod(pathTotal + paths(120), 1000003)
end
print(string.format("lcs %d read %d edits %d knapsack %d paths %d", lcsTotal, lenTotal, edits, knap, pathTotal))
