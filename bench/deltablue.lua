-- DeltaBlue: an incremental one-way constraint solver (class hierarchies
-- through metatables, ordered collections, method dispatch)
local getn = table.getn or rawlen

-- strengths
local REQUIRED, STRONG_PREFERRED, PREFERRED, STRONG_DEFAULT, NORMAL, WEAK_DEFAULT, WEAKEST = 0, 1, 2, 3, 4, 5, 6
local function stronger(a, b) return a < b end
local function weaker(a, b) return a > b end
local function weakest(a, b) if weaker(a, b) then return a end return b end
local NONE, FORWARD, BACKWARD = 0, 1, 2

local function class(parent)
  local c = {}
  c.__index = c
  if parent then setmetatable(c, {__index = parent}) end
  return c
end

-- an ordered collection
local Vector = class()
local function newVector() return setmetatable({n = 0}, Vector) end
function Vector:append(x) local n = self.n + 1; self.n = n; self[n] = x end
function Vector:removeFirst()
  local x = self[1]
  local n = self.n
  for i = 1, n - 1 do self[i] = self[i + 1] end
  self[n] = nil
  self.n = n - 1
  return x
end
function Vector:remove(x)
  local j = 0
  local n = self.n
  for i = 1, n do
    local v = self[i]
    if v ~= x then j = j + 1; self[j] = v end
  end
  for i = j + 1, n do self[i] = nil end
  self.n = j
end
function Vector:isEmpty() return self.n == 0 end

local Variable = class()
local function newVariable(name, value)
  return setmetatable({name = name, value = value, constraints = newVector(), determinedBy = nil,
    mark = 0, walkStrength = WEAKEST, stay = true}, Variable)
end
function Variable:addConstraint(c) self.constraints:append(c) end
function Variable:removeConstraint(c)
  self.constraints:remove(c)
  if self.determinedBy == c then self.determinedBy = nil end
end

local planner

local Constraint = class()
function Constraint:addConstraint()
  self:addToGraph()
  planner:incrementalAdd(self)
end
function Constraint:satisfy(mark)
  self:chooseMethod(mark)
  if not self:isSatisfied() then
    if self.strength == REQUIRED then error("could not satisfy a required constraint") end
    return nil
  end
  self:markInputs(mark)
  local out = self:output()
  local overridden = out.determinedBy
  if overridden then overridden:markUnsatisfied() end
  out.determinedBy = self
  if not planner:addPropagate(self, mark) then error("cycle encountered") end
  out.mark = mark
  return overridden
end
function Constraint:destroyConstraint()
  if self:isSatisfied() then planner:incrementalRemove(self) end
  self:removeFromGraph()
end
function Constraint:isInput() return false end

-- constraints on one variable
local UnaryConstraint = class(Constraint)
function UnaryConstraint:init(v, strength)
  self.myOutput = v
  self.strength = strength
  self.satisfied = false
  self:addConstraint()
end
function UnaryConstraint:addToGraph() self.myOutput:addConstraint(self); self.satisfied = false end
function UnaryConstraint:chooseMethod(mark)
  self.satisfied = self.myOutput.mark ~= mark and stronger(self.strength, self.myOutput.walkStrength)
end
function UnaryConstraint:isSatisfied() return self.satisfied end
function UnaryConstraint:markInputs(mark) end
function UnaryConstraint:output() return self.myOutput end
function UnaryConstraint:recalculate()
  self.myOutput.walkStrength = self.strength
  self.myOutput.stay = not self:isInput()
  if self.myOutput.stay then self:execute() end
end
function UnaryConstraint:markUnsatisfied() self.satisfied = false end
function UnaryConstraint:inputsKnown() return true end
function UnaryConstraint:removeFromGraph()
  if self.myOutput then self.myOutput:removeConstraint(self) end
  self.satisfied = false
end

local StayConstraint = class(UnaryConstraint)
local function newStay(v, s) local c = setmetatable({}, StayConstraint); c:init(v, s); return c end
function StayConstraint:execute() end

local EditConstraint = class(UnaryConstraint)
local function newEdit(v, s) local c = setmetatable({}, EditConstraint); c:init(v, s); return c end
function EditConstraint:isInput() return true end
function EditConstraint:execute() end

-- constraints on two variables
local BinaryConstraint = class(Constraint)
function BinaryConstraint:init(v1, v2, strength)
  self.v1 = v1
  self.v2 = v2
  self.strength = strength
  self.direction = NONE
  self:addConstraint()
end
function BinaryConstraint:chooseMethod(mark)
  local v1, v2 = self.v1, self.v2
  if v1.mark == mark then
    if v2.mark ~= mark and stronger(self.strength, v2.walkStrength) then self.direction = FORWARD
    else self.direction = NONE end
  end
  if v2.mark == mark then
    if v1.mark ~= mark and stronger(self.strength, v1.walkStrength) then self.direction = BACKWARD
    else self.direction = NONE end
  end
  if weaker(v1.walkStrength, v2.walkStrength) then
    if stronger(self.strength, v1.walkStrength) then self.direction = BACKWARD else self.direction = NONE end
  else
    if stronger(self.strength, v2.walkStrength) then self.direction = FORWARD else self.direction = NONE end
  end
end
function BinaryConstraint:addToGraph()
  self.v1:addConstraint(self)
  self.v2:addConstraint(self)
  self.direction = NONE
end
function BinaryConstraint:isSatisfied() return self.direction ~= NONE end
function BinaryConstraint:markInputs(mark) self:input().mark = mark end
function BinaryConstraint:input() if self.direction == FORWARD then return self.v1 end return self.v2 end
function BinaryConstraint:output() if self.direction == FORWARD then return self.v2 end return self.v1 end
function BinaryConstraint:recalculate()
  local ihn, out = self:input(), self:output()
  out.walkStrength = weakest(self.strength, ihn.walkStrength)
  out.stay = ihn.stay
  if out.stay then self:execute() end
end
function BinaryConstraint:markUnsatisfied() self.direction = NONE end
function BinaryConstraint:inputsKnown(mark)
  local i = self:input()
  return i.mark == mark or i.stay or i.determinedBy == nil
end
function BinaryConstraint:removeFromGraph()
  if self.v1 then self.v1:removeConstraint(self) end
  if self.v2 then self.v2:removeConstraint(self) end
  self.direction = NONE
end

local EqualityConstraint = class(BinaryConstraint)
local function newEquality(a, b, s) local c = setmetatable({}, EqualityConstraint); c:init(a, b, s); return c end
function EqualityConstraint:execute() self:output().value = self:input().value end

local ScaleConstraint = class(BinaryConstraint)
local function newScale(src, scale, offset, dest, s)
  local c = setmetatable({scale = scale, offset = offset}, ScaleConstraint)
  c:init(src, dest, s)
  return c
end
function ScaleConstraint:addToGraph()
  BinaryConstraint.addToGraph(self)
  self.scale:addConstraint(self)
  self.offset:addConstraint(self)
end
function ScaleConstraint:removeFromGraph()
  BinaryConstraint.removeFromGraph(self)
  if self.scale then self.scale:removeConstraint(self) end
  if self.offset then self.offset:removeConstraint(self) end
end
function ScaleConstraint:markInputs(mark)
  BinaryConstraint.markInputs(self, mark)
  self.scale.mark = mark
  self.offset.mark = mark
end
function ScaleConstraint:execute()
  if self.direction == FORWARD then
    self.v2.value = self.v1.value * self.scale.value + self.offset.value
  else
    self.v1.value = (self.v2.value - self.offset.value) / self.scale.value
  end
end
function ScaleConstraint:recalculate()
  local ihn, out = self:input(), self:output()
  out.walkStrength = weakest(self.strength, ihn.walkStrength)
  out.stay = ihn.stay and self.scale.stay and self.offset.stay
  if out.stay then self:execute() end
end

-- plans
local Plan = class()
local function newPlan() return setmetatable({v = newVector()}, Plan) end
function Plan:execute()
  local v = self.v
  for i = 1, v.n do v[i]:execute() end
end

-- the planner
local Planner = class()
local function newPlanner() return setmetatable({currentMark = 1}, Planner) end
function Planner:newMark() self.currentMark = self.currentMark + 1; return self.currentMark end
function Planner:incrementalAdd(c)
  local mark = self:newMark()
  local overridden = c:satisfy(mark)
  while overridden do overridden = overridden:satisfy(mark) end
end
function Planner:incrementalRemove(c)
  local out = c:output()
  c:markUnsatisfied()
  c:removeFromGraph()
  local unsatisfied = self:removePropagateFrom(out)
  for s = REQUIRED, WEAKEST do
    for i = 1, unsatisfied.n do
      local u = unsatisfied[i]
      if u.strength == s then self:incrementalAdd(u) end
    end
  end
end
function Planner:extractPlanFromConstraints(constraints)
  local sources = newVector()
  for i = 1, constraints.n do
    local c = constraints[i]
    if c:isInput() and c:isSatisfied() then sources:append(c) end
  end
  return self:makePlan(sources)
end
function Planner:makePlan(sources)
  local mark = self:newMark()
  local plan = newPlan()
  local todo = sources
  while not todo:isEmpty() do
    local c = todo:removeFirst()
    if c:output().mark ~= mark and c:inputsKnown(mark) then
      plan.v:append(c)
      c:output().mark = mark
      self:addConstraintsConsumingTo(c:output(), todo)
    end
  end
  return plan
end
function Planner:addPropagate(c, mark)
  local todo = newVector()
  todo:append(c)
  while not todo:isEmpty() do
    local d = todo:removeFirst()
    if d:output().mark == mark then
      self:incrementalRemove(c)
      return false
    end
    d:recalculate()
    self:addConstraintsConsumingTo(d:output(), todo)
  end
  return true
end
function Planner:removePropagateFrom(out)
  out.determinedBy = nil
  out.walkStrength = WEAKEST
  out.stay = true
  local unsatisfied = newVector()
  local todo = newVector()
  todo:append(out)
  while not todo:isEmpty() do
    local v = todo:removeFirst()
    local cs = v.constraints
    for i = 1, cs.n do
      local c = cs[i]
      if not c:isSatisfied() then unsatisfied:append(c) end
    end
    local determining = v.determinedBy
    for i = 1, cs.n do
      local next = cs[i]
      if next ~= determining and next:isSatisfied() then
        next:recalculate()
        todo:append(next:output())
      end
    end
  end
  return unsatisfied
end
function Planner:addConstraintsConsumingTo(v, coll)
  local determining = v.determinedBy
  local cs = v.constraints
  for i = 1, cs.n do
    local c = cs[i]
    if c ~= determining and c:isSatisfied() then coll:append(c) end
  end
end

local function change(v, newValue)
  local edit = newEdit(v, PREFERRED)
  local edits = newVector()
  edits:append(edit)
  local plan = planner:extractPlanFromConstraints(edits)
  for i = 1, 10 do
    v.value = newValue
    plan:execute()
  end
  edit:destroyConstraint()
end

local function chainTest(n)
  planner = newPlanner()
  local vars = {}
  for i = 0, n do vars[i] = newVariable("v" .. i, 0) end
  for i = 0, n - 1 do newEquality(vars[i], vars[i + 1], REQUIRED) end
  newStay(vars[n], STRONG_DEFAULT)
  local edit = newEdit(vars[0], PREFERRED)
  local edits = newVector()
  edits:append(edit)
  local plan = planner:extractPlanFromConstraints(edits)
  local sum = 0
  for i = 1, 100 do
    vars[0].value = i
    plan:execute()
    if vars[n].value ~= i then error("chain test failed") end
    sum = sum + vars[n].value
  end
  edit:destroyConstraint()
  return sum
end

local function projectionTest(n)
  planner = newPlanner()
  local scale = newVariable("scale", 10)
  local offset = newVariable("offset", 1000)
  local src, dst
  local dests = {}
  for i = 0, n - 1 do
    src = newVariable("src" .. i, i)
    dst = newVariable("dst" .. i, i)
    dests[i] = dst
    newStay(src, NORMAL)
    newScale(src, scale, offset, dst, REQUIRED)
  end
  change(src, 17)
  if dst.value ~= 1170 then error("projection 1 failed") end
  change(dst, 1050)
  if src.value ~= 5 then error("projection 2 failed") end
  change(scale, 5)
  for i = 0, n - 2 do
    if dests[i].value ~= i * 5 + 1000 then error("projection 3 failed") end
  end
  change(offset, 2000)
  for i = 0, n - 2 do
    if dests[i].value ~= i * 5 + 2000 then error("projection 4 failed") end
  end
  return dests[n - 1].value
end

local total = 0
for r = 1, 60 do
  total = total + chainTest(100) + projectionTest(100)
end
print(math.floor(total))
