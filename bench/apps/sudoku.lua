-- a sudoku solver: puzzles made by filling an empty board in a shuffled
-- order and clearing cells, then solved by backtracking on the cell with the
-- fewest candidates, with rows, columns and boxes as tables of flags
local mod = math.mod or math.fmod
local floor = math.floor
local concat = table.concat
local getn = table.getn or rawlen

local seed = 2024
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local function boxOf(r, c) return floor((r - 1) / 3) * 3 + floor((c - 1) / 3) + 1 end

local function newState(cells)
  local s = {cells = {}, row = {}, col = {}, box = {}, nodes = 0}
  for i = 1, 9 do s.row[i] = {}; s.col[i] = {}; s.box[i] = {} end
  for i = 1, 81 do
    local v = cells[i]
    s.cells[i] = v
    if v ~= 0 then
      local r, c = floor((i - 1) / 9) + 1, mod(i - 1, 9) + 1
      s.row[r][v] = true; s.col[c][v] = true; s.box[boxOf(r, c)][v] = true
    end
  end
  return s
end

local function candidates(s, i)
  local r, c = floor((i - 1) / 9) + 1, mod(i - 1, 9) + 1
  local row, col, box = s.row[r], s.col[c], s.box[boxOf(r, c)]
  local list = {}
  for v = 1, 9 do
    if not row[v] and not col[v] and not box[v] then list[getn(list) + 1] = v end
  end
  return list, r, c
end

-- solves in place; `order' shuffles the values tried, for making boards
local function solve(s, order)
  s.nodes = s.nodes + 1
  local bestCell, bestList, bestR, bestC
  for i = 1, 81 do
    if s.cells[i] == 0 then
      local list, r, c = candidates(s, i)
      local n = getn(list)
      if n == 0 then return false end
      if bestList == nil or n < getn(bestList) then
        bestCell, bestList, bestR, bestC = i, list, r, c
        if n == 1 then break end
      end
    end
  end
  if bestCell == nil then return true end
  if order then
    for k = getn(bestList), 2, -1 do
      local j = rand(k)
      bestList[k], bestList[j] = bestList[j], bestList[k]
    end
  end
  local b = boxOf(bestR, bestC)
  for k = 1, getn(bestList) do
    local v = bestList[k]
    s.cells[bestCell] = v
    s.row[bestR][v] = true; s.col[bestC][v] = true; s.box[b][v] = true
    if solve(s, order) then return true end
    s.row[bestR][v] = nil; s.col[bestC][v] = nil; s.box[b][v] = nil
  end
  s.cells[bestCell] = 0
  return false
end

local function makePuzzle(blanks)
  local empty = {}
  for i = 1, 81 do empty[i] = 0 end
  local full = newState(empty)
  solve(full, true)
  local cells = {}
  for i = 1, 81 do cells[i] = full.cells[i] end
  local cleared = 0
  while cleared < blanks do
    local i = rand(81)
    if cells[i] ~= 0 then cells[i] = 0; cleared = cleared + 1 end
  end
  return cells
end

local solved, nodes, check = 0, 0, 0
for p = 1, 70 do
  local puzzle = makePuzzle(52 + mod(p, 6))
  local s = newState(puzzle)
  if solve(s, nil) then
    solved = solved + 1
    local digits = {}
    for i = 1, 9 do digits[i] = s.cells[i] end
    check = mod(check * 31 + tonumber(concat(digits)), 1000003)
  end
  nodes = nodes + s.nodes
end
print(string.format("solved %d nodes %d check %d", solved, nodes, check))
