-- a particle system: emitters made by factories of closures, each particle
-- a record moved by the emitter's list of affector closures, dead particles
-- swapped out of their list and new ones made every frame
local mod = math.mod or math.fmod
local floor, sin, cos = math.floor, math.sin, math.cos
local getn = table.getn or rawlen
local insert = table.insert

local seed = 31337
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local function gravity(g)
  return function(p, dt) p.vy = p.vy - g * dt end
end
local function drag(k)
  return function(p, dt) p.vx = p.vx * (1 - k * dt); p.vy = p.vy * (1 - k * dt) end
end
local function wind(strength, phase)
  local t = 0
  return function(p, dt)
    t = t + dt
    p.vx = p.vx + strength * sin(t * 0.1 + phase) * dt
  end
end
local function fade(rate)
  return function(p, dt) p.alpha = p.alpha - rate * dt end
end

local function newEmitter(x, y, rate, life, affectors)
  local e = {x = x, y = y, particles = {}, affectors = affectors, emitted = 0}
  e.emit = function(n)
    for i = 1, n do
      local angle = rand(360) * 0.0174533
      local speed = 1 + rand(20) * 0.1
      insert(e.particles, {x = e.x, y = e.y, vx = cos(angle) * speed,
        vy = sin(angle) * speed, life = life + rand(20), alpha = 1})
      e.emitted = e.emitted + 1
    end
  end
  e.update = function(dt)
    local list = e.particles
    local affectors = e.affectors
    local i = 1
    while i <= getn(list) do
      local p = list[i]
      for a = 1, getn(affectors) do affectors[a](p, dt) end
      p.x = p.x + p.vx * dt
      p.y = p.y + p.vy * dt
      p.life = p.life - 1
      if p.life <= 0 or p.alpha <= 0 then
        local n = getn(list)
        list[i] = list[n]
        table.remove(list)
      else
        i = i + 1
      end
    end
    e.emit(rate)
  end
  return e
end

local emitters = {
  newEmitter(100, 100, 12, 60, {gravity(0.05), drag(0.01)}),
  newEmitter(300, 50, 10, 80, {gravity(0.02), wind(0.3, 1), fade(0.01)}),
  newEmitter(500, 200, 8, 100, {drag(0.02), fade(0.008)}),
  newEmitter(200, 300, 14, 50, {gravity(0.08), wind(0.1, 2), drag(0.005)}),
}

local live, sx, sy = 0, 0, 0
for frame = 1, 300 do
  for k = 1, getn(emitters) do emitters[k].update(1) end
end
local emitted = 0
for k = 1, getn(emitters) do
  local e = emitters[k]
  emitted = emitted + e.emitted
  for i = 1, getn(e.particles) do
    local p = e.particles[i]
    live = live + 1
    sx = sx + p.x
    sy = sy + p.y
  end
end
print(string.format("emitted %d live %d x %.3f y %.3f", emitted, live, sx, sy))
