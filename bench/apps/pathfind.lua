-- path search: A* over a grid with walls, the open set in a binary heap of
-- node records, the closed set and the best costs in tables keyed by cell
local mod = math.mod or math.fmod
local floor, abs = math.floor, math.abs
local insert = table.insert

local W, H = 100, 100
local seed = 7
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n)
end

local grid = {}
for y = 1, H do
  local row = {}
  for x = 1, W do
    if rand(100) < 27 then row[x] = 1 else row[x] = 0 end
  end
  grid[y] = row
end

-- a binary heap ordered by f, ties by the order of insertion
local Heap = {}
Heap.__index = Heap
local function newHeap() return setmetatable({items = {}, size = 0, stamp = 0}, Heap) end

local function before(a, b)
  if a.f ~= b.f then return a.f < b.f end
  return a.stamp < b.stamp
end

function Heap:push(node)
  self.stamp = self.stamp + 1
  node.stamp = self.stamp
  local items = self.items
  local i = self.size + 1
  self.size = i
  while i > 1 do
    local p = floor(i / 2)
    local parent = items[p]
    if not before(node, parent) then break end
    items[i] = parent
    i = p
  end
  items[i] = node
end

function Heap:pop()
  local items = self.items
  local size = self.size
  if size == 0 then return nil end
  local top = items[1]
  local last = items[size]
  items[size] = nil
  size = size - 1
  self.size = size
  if size > 0 then
    local i = 1
    while true do
      local c = i * 2
      if c > size then break end
      if c < size and before(items[c + 1], items[c]) then c = c + 1 end
      if not before(items[c], last) then break end
      items[i] = items[c]
      i = c
    end
    items[i] = last
  end
  return top
end

local dirs = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}

local function search(sx, sy, gx, gy)
  local open = newHeap()
  local best = {}
  local closed = {}
  local start = {x = sx, y = sy, g = 0, f = abs(gx - sx) + abs(gy - sy)}
  best[sy * W + sx] = 0
  open:push(start)
  local expanded = 0
  while true do
    local node = open:pop()
    if node == nil then return nil, expanded end
    local key = node.y * W + node.x
    if not closed[key] then
      closed[key] = true
      expanded = expanded + 1
      if node.x == gx and node.y == gy then
        local path = {}
        while node do insert(path, node); node = node.parent end
        return path, expanded
      end
      for d = 1, 4 do
        local dir = dirs[d]
        local nx, ny = node.x + dir[1], node.y + dir[2]
        if nx >= 1 and nx <= W and ny >= 1 and ny <= H and grid[ny][nx] == 0 then
          local nkey = ny * W + nx
          local g = node.g + 1
          local known = best[nkey]
          if not closed[nkey] and (known == nil or g < known) then
            best[nkey] = g
            open:push({x = nx, y = ny, g = g, f = g + abs(gx - nx) + abs(gy - ny), parent = node})
          end
        end
      end
    end
  end
end

local function freeCell()
  while true do
    local x, y = rand(W) + 1, rand(H) + 1
    if grid[y][x] == 0 then return x, y end
  end
end

local found, missing, lengths, work = 0, 0, 0, 0
for q = 1, 150 do
  local sx, sy = freeCell()
  local gx, gy = freeCell()
  local path, expanded = search(sx, sy, gx, gy)
  work = work + expanded
  if path then
    found = found + 1
    local n = 0
    for _ in ipairs(path) do n = n + 1 end
    lengths = lengths + n
  else
    missing = missing + 1
  end
end
print(string.format("found %d missing %d length %d expanded %d", found, missing, lengths, work))
