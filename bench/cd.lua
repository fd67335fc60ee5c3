-- collision detection: aircraft move in 3D, motions are hashed into voxels
-- keyed by strings, and each voxel's motions are tested pairwise (vector
-- objects, float arithmetic, string keys, many short-lived tables)
local floor, sqrt = math.floor, math.sqrt
local getn = table.getn or rawlen

local Vec = {}
Vec.__index = Vec
local function vec(x, y, z) return setmetatable({x = x, y = y, z = z}, Vec) end
function Vec:plus(o) return vec(self.x + o.x, self.y + o.y, self.z + o.z) end
function Vec:minus(o) return vec(self.x - o.x, self.y - o.y, self.z - o.z) end
function Vec:dot(o) return self.x * o.x + self.y * o.y + self.z * o.z end
function Vec:times(s) return vec(self.x * s, self.y * s, self.z * s) end
function Vec:squaredMagnitude() return self:dot(self) end

local MIN_X, MIN_Y, MAX_X, MAX_Y = 0, 0, 1000, 1000
local MIN_Z, MAX_Z = 0, 10
local PROXIMITY_RADIUS = 1
local GOOD_VOXEL_SIZE = PROXIMITY_RADIUS * 2

-- does a pair of motions come closer than the radius during the step?
local function findIntersection(a1, a2, b1, b2)
  local da = a2:minus(a1)
  local db = b2:minus(b1)
  local w = a1:minus(b1)
  local dv = da:minus(db)
  local a = dv:dot(dv)
  local r2 = PROXIMITY_RADIUS * PROXIMITY_RADIUS
  if a < 1e-9 then
    if w:squaredMagnitude() <= r2 then return a1 end
    return nil
  end
  local t = -w:dot(dv) / a
  if t < 0 then t = 0 elseif t > 1 then t = 1 end
  local pa = a1:plus(da:times(t))
  local pb = b1:plus(db:times(t))
  local d = pa:minus(pb)
  if d:squaredMagnitude() <= r2 then return pa:plus(pb):times(0.5) end
  return nil
end

local function voxelKey(x, y)
  return floor(x / GOOD_VOXEL_SIZE) .. ":" .. floor(y / GOOD_VOXEL_SIZE)
end

local function putInto(voxels, key, motion)
  local list = voxels[key]
  if not list then list = {}; voxels[key] = list end
  list[getn(list) + 1] = motion
end

-- the voxels a motion's bounding box touches
local function drawMotion(voxels, m)
  local x0, x1 = m.from.x, m.to.x
  local y0, y1 = m.from.y, m.to.y
  if x0 > x1 then x0, x1 = x1, x0 end
  if y0 > y1 then y0, y1 = y1, y0 end
  x0 = floor((x0 - PROXIMITY_RADIUS) / GOOD_VOXEL_SIZE)
  x1 = floor((x1 + PROXIMITY_RADIUS) / GOOD_VOXEL_SIZE)
  y0 = floor((y0 - PROXIMITY_RADIUS) / GOOD_VOXEL_SIZE)
  y1 = floor((y1 + PROXIMITY_RADIUS) / GOOD_VOXEL_SIZE)
  for vx = x0, x1 do
    for vy = y0, y1 do putInto(voxels, vx .. ":" .. vy, m) end
  end
end

local function simulate(n, time)
  local frame = {}
  for i = 0, n - 1 do
    local call = "flight" .. i
    local t = time / 10
    local x = i * 2 + 100 * 0 + (i - floor(i / 2) * 2) * t
    local y = 50 + floor(i / 2) * 0 + t * (1 - (i - floor(i / 2) * 2) * 2) + (i - floor(i / 2) * 2) * 20
    frame[i + 1] = {callsign = call, pos = vec(x, y, 5)}
  end
  return frame
end

local function detect(state, frame)
  local motions = {}
  for i = 1, getn(frame) do
    local a = frame[i]
    local old = state[a.callsign]
    if not old then old = a.pos end
    state[a.callsign] = a.pos
    motions[i] = {callsign = a.callsign, from = old, to = a.pos}
  end
  local voxels = {}
  for i = 1, getn(motions) do drawMotion(voxels, motions[i]) end
  local seen = {}
  local collisions = 0
  for key, list in pairs(voxels) do
    local n = getn(list)
    for i = 1, n - 1 do
      local m1 = list[i]
      for j = i + 1, n do
        local m2 = list[j]
        local pair = m1.callsign .. "|" .. m2.callsign
        if not seen[pair] and findIntersection(m1.from, m1.to, m2.from, m2.to) then
          seen[pair] = true
          collisions = collisions + 1
        end
      end
    end
  end
  return collisions
end

local total = 0
for r = 1, 1 do
  local state = {}
  for time = 0, 99 do
    total = total + detect(state, simulate(500, time))
  end
end
print(total)
