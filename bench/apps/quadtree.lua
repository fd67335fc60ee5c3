-- a quadtree: points inserted into nodes that split in four when full,
-- rectangle queries that walk the tree and collect the points inside, and
-- the tree rebuilt as the points move
local mod = math.mod or math.fmod
local getn = table.getn or rawlen

local seed = 1999
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local CAPACITY = 8
local Quad = {}
Quad.__index = Quad

local function newQuad(x, y, w, h, depth)
  return setmetatable({x = x, y = y, w = w, h = h, depth = depth, points = {}, count = 0}, Quad)
end

function Quad:contains(p)
  return p.x >= self.x and p.x < self.x + self.w and p.y >= self.y and p.y < self.y + self.h
end

function Quad:split()
  local hw, hh, d = self.w / 2, self.h / 2, self.depth + 1
  self.children = {
    newQuad(self.x, self.y, hw, hh, d), newQuad(self.x + hw, self.y, hw, hh, d),
    newQuad(self.x, self.y + hh, hw, hh, d), newQuad(self.x + hw, self.y + hh, hw, hh, d),
  }
  local points = self.points
  self.points = nil
  for i = 1, self.count do self:insertChild(points[i]) end
end

function Quad:insertChild(p)
  local c = self.children
  for k = 1, 4 do
    if c[k]:contains(p) then return c[k]:insert(p) end
  end
end

function Quad:insert(p)
  if self.children then return self:insertChild(p) end
  self.count = self.count + 1
  self.points[self.count] = p
  if self.count > CAPACITY and self.depth < 12 then self:split() end
end

function Quad:intersects(x, y, w, h)
  return not (x >= self.x + self.w or x + w <= self.x or y >= self.y + self.h or y + h <= self.y)
end

function Quad:query(x, y, w, h, found)
  if not self:intersects(x, y, w, h) then return found end
  if self.children then
    for k = 1, 4 do self.children[k]:query(x, y, w, h, found) end
  else
    local points = self.points
    for i = 1, self.count do
      local p = points[i]
      if p.x >= x and p.x < x + w and p.y >= y and p.y < y + h then
        found[getn(found) + 1] = p
      end
    end
  end
  return found
end

local SIZE = 4096
local points = {}
for i = 1, 12000 do
  points[i] = {x = rand(SIZE) - 1, y = rand(SIZE) - 1, id = i, vx = rand(9) - 5, vy = rand(9) - 5}
end

local hits, check = 0, 0
for round = 1, 4 do
  local root = newQuad(0, 0, SIZE, SIZE, 0)
  for i = 1, getn(points) do root:insert(points[i]) end
  for q = 1, 2500 do
    local w, h = rand(200) + 20, rand(200) + 20
    local found = root:query(rand(SIZE - w), rand(SIZE - h), w, h, {})
    hits = hits + getn(found)
    for i = 1, getn(found) do check = mod(check + found[i].id, 1000003) end
  end
  for i = 1, getn(points) do
    local p = points[i]
    p.x = mod(p.x + p.vx + SIZE, SIZE)
    p.y = mod(p.y + p.vy + SIZE, SIZE)
  end
end
print(string.format("hits %d check %d", hits, check))
