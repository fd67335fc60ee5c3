-- an entity update loop: thousands of entity records moved, bounced off the
-- edges, given to behaviour functions by kind, hurt by the nearest enemy in
-- their cell, and replaced by new records when they die
local mod = math.mod or math.fmod
local floor, sqrt = math.floor, math.sqrt
local getn = table.getn or rawlen

local seed = 12345
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local WIDTH, HEIGHT, CELL = 800, 600, 50
local kinds = {"runner", "walker", "turret", "healer"}
local spawned = 0

local function spawn()
  spawned = spawned + 1
  local kind = kinds[rand(4)]
  return {
    id = spawned, kind = kind, team = rand(2),
    x = rand(WIDTH) + 0.5, y = rand(HEIGHT) + 0.5,
    vx = rand(7) - 4, vy = rand(7) - 4,
    hp = 50 + rand(50), age = 0, alive = true,
    target = nil,
  }
end

local behaviour = {
  runner = function(e, dt) e.x = e.x + e.vx * 2 * dt; e.y = e.y + e.vy * 2 * dt end,
  walker = function(e, dt) e.x = e.x + e.vx * dt; e.y = e.y + e.vy * dt end,
  turret = function(e, dt) if e.target then e.hp = e.hp + 0 end end,
  healer = function(e, dt)
    e.x = e.x + e.vx * 0.5 * dt; e.y = e.y + e.vy * 0.5 * dt
    if e.hp < 100 then e.hp = e.hp + 1 end
  end,
}

local entities = {}
for i = 1, 3000 do entities[i] = spawn() end

local deaths, hits = 0, 0
for frame = 1, 60 do
  local dt = 1
  -- move
  for i = 1, getn(entities) do
    local e = entities[i]
    behaviour[e.kind](e, dt)
    if e.x < 0 then e.x = -e.x; e.vx = -e.vx end
    if e.x > WIDTH then e.x = 2 * WIDTH - e.x; e.vx = -e.vx end
    if e.y < 0 then e.y = -e.y; e.vy = -e.vy end
    if e.y > HEIGHT then e.y = 2 * HEIGHT - e.y; e.vy = -e.vy end
    e.age = e.age + 1
  end
  -- cells
  local cells = {}
  for i = 1, getn(entities) do
    local e = entities[i]
    local key = floor(e.x / CELL) * 100 + floor(e.y / CELL)
    local cell = cells[key]
    if cell == nil then cell = {}; cells[key] = cell end
    cell[getn(cell) + 1] = e
  end
  -- fight: each entity hurts the nearest enemy in its own cell
  for i = 1, getn(entities) do
    local e = entities[i]
    local cell = cells[floor(e.x / CELL) * 100 + floor(e.y / CELL)]
    local best, bestD = nil, 1e9
    for j = 1, getn(cell) do
      local o = cell[j]
      if o.team ~= e.team then
        local dx, dy = o.x - e.x, o.y - e.y
        local d = dx * dx + dy * dy
        if d < bestD then best, bestD = o, d end
      end
    end
    e.target = best
    if best and bestD < 400 then
      best.hp = best.hp - 3
      hits = hits + 1
    end
  end
  -- the dead make room for new entities
  for i = 1, getn(entities) do
    if entities[i].hp <= 0 then
      deaths = deaths + 1
      entities[i] = spawn()
    end
  end
end

local sumx, sumhp = 0, 0
for i = 1, getn(entities) do
  sumx = sumx + floor(entities[i].x)
  sumhp = sumhp + entities[i].hp
end
print(string.format("deaths %d hits %d spawned %d x %d hp %d", deaths, hits, spawned, sumx, sumhp))
