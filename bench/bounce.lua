-- Bounce: balls bouncing in a box (objects with fields, a generated random
-- sequence, branches on comparisons)
local mod = math.mod or math.fmod
local seed = 74755
local function nextRandom()
  seed = mod(seed * 1309 + 13849, 65536)
  return seed
end

local Ball = {}
Ball.__index = Ball
local function newBall()
  return setmetatable({x = mod(nextRandom(), 500), y = mod(nextRandom(), 500),
    xVel = mod(nextRandom(), 300) - 150, yVel = mod(nextRandom(), 300) - 150}, Ball)
end
function Ball:bounce()
  local xLimit, yLimit = 500, 500
  local bounced = false
  self.x = self.x + self.xVel
  self.y = self.y + self.yVel
  if self.x > xLimit then self.x = xLimit; self.xVel = 0 - math.abs(self.xVel); bounced = true end
  if self.x < 0 then self.x = 0; self.xVel = math.abs(self.xVel); bounced = true end
  if self.y > yLimit then self.y = yLimit; self.yVel = 0 - math.abs(self.yVel); bounced = true end
  if self.y < 0 then self.y = 0; self.yVel = math.abs(self.yVel); bounced = true end
  return bounced
end

local total = 0
for r = 1, 360 do
  seed = 74755
  local balls = {}
  for i = 1, 100 do balls[i] = newBall() end
  local bounces = 0
  for i = 1, 50 do
    for j = 1, 100 do
      if balls[j]:bounce() then bounces = bounces + 1 end
    end
  end
  total = total + bounces
end
print(total)
