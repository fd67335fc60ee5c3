-- Richards: an operating-system task scheduler simulation (objects, fields,
-- method calls through metatables, linked lists)
local IDLE, WORKER, HANDLER_A, HANDLER_B, DEVICE_A, DEVICE_B = 1, 2, 3, 4, 5, 6
local KIND_DEVICE, KIND_WORK = 0, 1
local mod = math.mod or math.fmod

local Packet = {}
Packet.__index = Packet
local function newPacket(link, identity, kind)
  local p = setmetatable({link = link, identity = identity, kind = kind, datum = 1, data = {}}, Packet)
  for i = 1, 4 do p.data[i] = 0 end
  return p
end
function Packet:addTo(queue)
  self.link = nil
  if not queue then return self end
  local next = queue
  while next.link do next = next.link end
  next.link = self
  return queue
end

local Tcb = {}
Tcb.__index = Tcb
local function newTcb(link, identity, priority, wkq, state, fn, rec)
  return setmetatable({link = link, identity = identity, priority = priority, input = wkq,
    packetPending = state.packetPending, taskWaiting = state.taskWaiting,
    taskHolding = state.taskHolding, fn = fn, rec = rec}, Tcb)
end
function Tcb:isHeldOrSuspended()
  return self.taskHolding or ((not self.packetPending) and self.taskWaiting)
end
function Tcb:isWaitingWithPacket()
  return self.packetPending and self.taskWaiting and not self.taskHolding
end
function Tcb:checkPriorityAdd(task, packet)
  if not self.input then
    self.input = packet
    self.packetPending = true
    if self.priority > task.priority then return self end
  else
    self.input = packet:addTo(self.input)
  end
  return task
end

local Scheduler = {}
Scheduler.__index = Scheduler
local function newScheduler()
  return setmetatable({taskList = nil, currentTask = nil, currentTaskIdentity = 0,
    taskTable = {}, queuePacketCount = 0, holdCount = 0, layout = 0}, Scheduler)
end

function Scheduler:createTcb(identity, priority, wkq, state, fn, rec)
  local t = newTcb(self.taskList, identity, priority, wkq, state, fn, rec)
  self.taskList = t
  self.taskTable[identity] = t
end

local function running() return {packetPending = false, taskWaiting = false, taskHolding = false} end
local function waiting() return {packetPending = false, taskWaiting = true, taskHolding = false} end
local function waitingWithPacket() return {packetPending = true, taskWaiting = true, taskHolding = false} end

function Scheduler:findTask(identity)
  return self.taskTable[identity]
end

function Scheduler:queuePacket(packet)
  local t = self:findTask(packet.identity)
  if not t then return nil end
  self.queuePacketCount = self.queuePacketCount + 1
  packet.link = nil
  packet.identity = self.currentTaskIdentity
  return t:checkPriorityAdd(self.currentTask, packet)
end

function Scheduler:holdSelf()
  self.holdCount = self.holdCount + 1
  self.currentTask.taskHolding = true
  return self.currentTask.link
end

function Scheduler:release(identity)
  local t = self:findTask(identity)
  if not t then return nil end
  t.taskHolding = false
  if t.priority > self.currentTask.priority then return t end
  return self.currentTask
end

function Scheduler:markWaiting()
  self.currentTask.taskWaiting = true
  return self.currentTask
end

function Scheduler:suspendCurrent() return self:markWaiting() end

function Scheduler:schedule()
  self.currentTask = self.taskList
  while self.currentTask do
    local t = self.currentTask
    if t:isHeldOrSuspended() then
      self.currentTask = t.link
    else
      self.currentTaskIdentity = t.identity
      local packet = nil
      if t:isWaitingWithPacket() then
        packet = t.input
        t.input = packet.link
        if not t.input then
          t.packetPending = false
          t.taskWaiting = false
        else
          t.packetPending = true
          t.taskWaiting = false
        end
      end
      self.currentTask = t.fn(self, packet, t.rec)
    end
  end
end

local function idleFn(s, packet, r)
  r.count = r.count - 1
  if r.count == 0 then return s:holdSelf() end
  if mod(r.control, 2) == 0 then
    r.control = r.control / 2
    return s:release(DEVICE_A)
  end
  r.control = (r.control - 1) / 2
  r.control = mod(r.control * 3 + 1, 65536)
  return s:release(DEVICE_B)
end

local function workFn(s, packet, r)
  if not packet then return s:suspendCurrent() end
  if r.destination == HANDLER_A then r.destination = HANDLER_B else r.destination = HANDLER_A end
  packet.identity = r.destination
  packet.datum = 1
  for i = 1, 4 do
    r.count = r.count + 1
    if r.count > 26 then r.count = 1 end
    packet.data[i] = r.count
  end
  return s:queuePacket(packet)
end

local function handlerFn(s, packet, r)
  if packet then
    if packet.kind == KIND_WORK then r.workIn = packet:addTo(r.workIn)
    else r.deviceIn = packet:addTo(r.deviceIn) end
  end
  if r.workIn then
    local work = r.workIn
    local count = work.datum
    if count > 4 then
      r.workIn = work.link
      return s:queuePacket(work)
    end
    if r.deviceIn then
      local dev = r.deviceIn
      r.deviceIn = dev.link
      dev.datum = work.data[count]
      work.datum = count + 1
      return s:queuePacket(dev)
    end
  end
  return s:markWaiting()
end

local function deviceFn(s, packet, r)
  if not packet then
    if not r.pending then return s:markWaiting() end
    local v = r.pending
    r.pending = nil
    return s:queuePacket(v)
  end
  r.pending = packet
  return s:holdSelf()
end

local function run(count)
  local s = newScheduler()
  s:createTcb(IDLE, 0, nil, running(), idleFn, {control = 1, count = count})
  local wkq = newPacket(nil, 0, KIND_WORK)
  wkq = newPacket(wkq, 0, KIND_WORK)
  s:createTcb(WORKER, 1000, wkq, waitingWithPacket(), workFn, {destination = HANDLER_A, count = 0})
  wkq = newPacket(nil, DEVICE_A, KIND_DEVICE)
  wkq = newPacket(wkq, DEVICE_A, KIND_DEVICE)
  wkq = newPacket(wkq, DEVICE_A, KIND_DEVICE)
  s:createTcb(HANDLER_A, 2000, wkq, waitingWithPacket(), handlerFn, {})
  wkq = newPacket(nil, DEVICE_B, KIND_DEVICE)
  wkq = newPacket(wkq, DEVICE_B, KIND_DEVICE)
  wkq = newPacket(wkq, DEVICE_B, KIND_DEVICE)
  s:createTcb(HANDLER_B, 3000, wkq, waitingWithPacket(), handlerFn, {})
  s:createTcb(DEVICE_A, 4000, nil, waiting(), deviceFn, {})
  s:createTcb(DEVICE_B, 5000, nil, waiting(), deviceFn, {})
  s:schedule()
  return s.queuePacketCount, s.holdCount
end

for r = 1, 8 do
  local q, h = run(10000)
  if r == 8 then print(q, h) end
end
