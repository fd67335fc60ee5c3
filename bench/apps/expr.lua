-- expressions: text made of numbers, names, operators and parentheses,
-- split into tokens with string.find patterns, parsed by recursive descent
-- into trees of records and evaluated with variables and functions
local mod = math.mod or math.fmod
local find, sub, byte = string.find, string.sub, string.byte
local concat = table.concat
local getn = table.getn or rawlen

local seed = 4242
local function rand(n)
  seed = mod(seed * 16807, 2147483647)
  return mod(seed, n) + 1
end

local names = {"x", "y", "speed", "angle", "mass", "count"}
local funcs = {"min", "max", "abs"}

local function genExpr(depth)
  local r = rand(10)
  if depth <= 0 or r <= 3 then
    if rand(2) == 1 then
      return tostring(rand(99)) .. "." .. tostring(rand(9))
    end
    return names[rand(getn(names))]
  elseif r <= 5 then
    return "(" .. genExpr(depth - 1) .. ")"
  elseif r == 6 then
    return funcs[rand(3)] .. "(" .. genExpr(depth - 1) .. ", " .. genExpr(depth - 1) .. ")"
  elseif r == 7 then
    return "-" .. genExpr(depth - 1)
  end
  local ops = {" + ", " - ", " * ", " / "}
  return genExpr(depth - 1) .. ops[rand(4)] .. genExpr(depth - 1)
end

local function tokenize(text)
  local tokens, n = {}, 0
  local pos, len = 1, string.len(text)
  while pos <= len do
    local s, e = find(text, "^%s+", pos)
    if s then pos = e + 1 end
    if pos > len then break end
    local tok
    s, e = find(text, "^%d+%.?%d*", pos)
    if s then
      tok = {kind = "num", value = tonumber(sub(text, s, e)) + 0.0}
    else
      s, e = find(text, "^[%a_][%w_]*", pos)
      if s then
        tok = {kind = "name", value = sub(text, s, e)}
      else
        s, e = pos, pos
        tok = {kind = "op", value = sub(text, pos, pos)}
      end
    end
    n = n + 1
    tokens[n] = tok
    pos = e + 1
  end
  tokens[n + 1] = {kind = "end", value = ""}
  return tokens
end

local Parser = {}
Parser.__index = Parser

function Parser:peek() return self.tokens[self.pos] end
function Parser:next()
  local t = self.tokens[self.pos]
  self.pos = self.pos + 1
  return t
end
function Parser:expect(v)
  local t = self:next()
  if t.value ~= v then error("expected " .. v .. " got " .. t.value) end
end

function Parser:primary()
  local t = self:next()
  if t.kind == "num" then return {op = "num", value = t.value} end
  if t.kind == "name" then
    if self:peek().value == "(" then
      self:next()
      local a = self:expr()
      self:expect(",")
      local b = self:expr()
      self:expect(")")
      return {op = "call", name = t.value, a = a, b = b}
    end
    return {op = "var", name = t.value}
  end
  if t.value == "(" then
    local e = self:expr()
    self:expect(")")
    return e
  end
  if t.value == "-" then return {op = "neg", a = self:primary()} end
  error("unexpected " .. t.value)
end

function Parser:term()
  local left = self:primary()
  while true do
    local v = self:peek().value
    if v ~= "*" and v ~= "/" then return left end
    self:next()
    left = {op = v, a = left, b = self:primary()}
  end
end

function Parser:expr()
  local left = self:term()
  while true do
    local v = self:peek().value
    if v ~= "+" and v ~= "-" then return left end
    self:next()
    left = {op = v, a = left, b = self:term()}
  end
end

local function parse(text)
  local p = setmetatable({tokens = tokenize(text), pos = 1}, Parser)
  local tree = p:expr()
  if p:peek().kind ~= "end" then error("trailing " .. p:peek().value) end
  return tree
end

local builtin = {
  min = function(a, b) if a < b then return a end return b end,
  max = function(a, b) if a > b then return a end return b end,
  abs = function(a, b) if a < 0 then return -a end return a end,
}

local eval
local evalOp = {
  num = function(n, env) return n.value end,
  var = function(n, env) return env[n.name] end,
  neg = function(n, env) return -eval(n.a, env) end,
  call = function(n, env) return builtin[n.name](eval(n.a, env), eval(n.b, env)) end,
  ["+"] = function(n, env) return eval(n.a, env) + eval(n.b, env) end,
  ["-"] = function(n, env) return eval(n.a, env) - eval(n.b, env) end,
  ["*"] = function(n, env) return eval(n.a, env) * eval(n.b, env) end,
  ["/"] = function(n, env)
    local d = eval(n.b, env)
    if d == 0 then return 0 end
    return eval(n.a, env) / d
  end,
}
eval = function(n, env) return evalOp[n.op](n, env) end

local function count(n)
  if n == nil then return 0 end
  return 1 + count(n.a) + count(n.b)
end

local total, nodes, chars = 0, 0, 0
for i = 1, 10000 do
  local text = genExpr(8)
  chars = chars + string.len(text)
  local tree = parse(text)
  nodes = nodes + count(tree)
  for k = 1, 12 do
    local env = {x = k + 0.5, y = 2.25 * k, speed = 3.5, angle = 0.75, mass = 12.5 + k, count = 7.0}
    local v = eval(tree, env)
    if v == v and v < 1e100 and v > -1e100 then total = total + v / (1 + (v < 0 and -v or v)) end
  end
end
print(string.format("chars %d nodes %d total %.6f", chars, nodes, total))
