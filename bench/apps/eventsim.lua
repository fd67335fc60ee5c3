-- an event simulation: customers, clerks and a manager as coroutines that
-- wait for time to pass or for a free counter, a scheduler that resumes them
-- in time order from a binary heap of events, and statistics of the waits
local mod = math.mod or math.fmod
local floor = math.floor
local getn = table.getn or rawlen
local insert, remove = table.insert, table.remove
local yield, resume, create, status = coroutine.yield, coroutine.resume, coroutine.create, coroutine.status

local seed = 606
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local Sim = {now = 0, seq = 0, heap = {}, size = 0, resumed = 0}

local function later(a, b)
  if a.time ~= b.time then return a.time > b.time end
  return a.seq > b.seq
end

function Sim.schedule(co, delay)
  Sim.seq = Sim.seq + 1
  local ev = {time = Sim.now + delay, seq = Sim.seq, co = co}
  local heap = Sim.heap
  local i = Sim.size + 1
  Sim.size = i
  while i > 1 do
    local p = floor(i / 2)
    if not later(heap[p], ev) then break end
    heap[i] = heap[p]
    i = p
  end
  heap[i] = ev
end

function Sim.next()
  local heap, size = Sim.heap, Sim.size
  if size == 0 then return nil end
  local top, last = heap[1], heap[size]
  heap[size] = nil
  size = size - 1
  Sim.size = size
  local i = 1
  while i * 2 <= size do
    local c = i * 2
    if c < size and later(heap[c], heap[c + 1]) then c = c + 1 end
    if not later(last, heap[c]) then break end
    heap[i] = heap[c]
    i = c
  end
  if size > 0 then heap[i] = last end
  return top
end

-- a counter with a queue of waiting coroutines
local function newResource(n) return {free = n, waiting = {}} end
local function acquire(res, co)
  if res.free > 0 then res.free = res.free - 1; return true end
  insert(res.waiting, co)
  return false
end
local function release(res)
  if getn(res.waiting) > 0 then
    Sim.schedule(remove(res.waiting, 1), 0)
  else
    res.free = res.free + 1
  end
end

local counters = newResource(7)
local stats = {served = 0, waited = 0, longest = 0, breaks = 0}

local function customer(id)
  return function(self)
    local arrived = Sim.now
    if not acquire(counters, self) then yield("blocked") end
    local waited = Sim.now - arrived
    stats.waited = stats.waited + waited
    if waited > stats.longest then stats.longest = waited end
    yield("wait", 2 + rand(8))
    stats.served = stats.served + 1
    release(counters)
  end
end

local function manager()
  return function(self)
    for shift = 1, 1700 do
      yield("wait", 40)
      if acquire(counters, self) then
        yield("wait", 5)
      else
        yield("blocked")
        yield("wait", 5)
      end
      stats.breaks = stats.breaks + 1
      release(counters)
    end
  end
end

local function start(body)
  local co
  co = create(function() body(co) end)
  Sim.schedule(co, 0)
end

local function arrivals()
  return function(self)
    for id = 1, 80000 do
      start(customer(id))
      yield("wait", rand(3) - 1)
    end
  end
end

start(arrivals())
start(manager())

while true do
  local ev = Sim.next()
  if ev == nil then break end
  Sim.now = ev.time
  Sim.resumed = Sim.resumed + 1
  local ok, what, delay = resume(ev.co)
  if not ok then error(what) end
  if what == "wait" then Sim.schedule(ev.co, delay) end
end
print(string.format("served %d waited %d longest %d breaks %d resumed %d end %d",
  stats.served, stats.waited, stats.longest, stats.breaks, Sim.resumed, Sim.now))
