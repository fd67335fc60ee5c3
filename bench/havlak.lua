-- Havlak loop finding on a generated control-flow graph (graph building,
-- depth-first numbering, union-find, sets as tables)
local getn = table.getn or rawlen

local function newBlock(name)
  return {name = name, inEdges = {}, outEdges = {}, nin = 0, nout = 0}
end

local function newCfg() return {blocks = {}, nblocks = 0, start = nil, edges = 0} end

local function createNode(cfg, name)
  local b = cfg.blocks[name]
  if not b then
    b = newBlock(name)
    cfg.blocks[name] = b
    cfg.nblocks = cfg.nblocks + 1
    if cfg.nblocks == 1 then cfg.start = b end
  end
  return b
end

local function addEdge(cfg, from, to)
  local a, b = createNode(cfg, from), createNode(cfg, to)
  a.nout = a.nout + 1; a.outEdges[a.nout] = b
  b.nin = b.nin + 1; b.inEdges[b.nin] = a
  cfg.edges = cfg.edges + 1
end

-- graph building in the shapes compilers see
local function buildDiamond(cfg, start)
  local bb0 = start
  addEdge(cfg, bb0, bb0 + 1)
  addEdge(cfg, bb0, bb0 + 2)
  addEdge(cfg, bb0 + 1, bb0 + 3)
  addEdge(cfg, bb0 + 2, bb0 + 3)
  return bb0 + 3
end
local function buildConnect(cfg, s, e) addEdge(cfg, s, e) end
local function buildStraight(cfg, start, n)
  for i = 0, n - 1 do buildConnect(cfg, start + i, start + i + 1) end
  return start + n
end
local function buildBaseLoop(cfg, from)
  local header = buildStraight(cfg, from, 1)
  local diamond1 = buildDiamond(cfg, header)
  local d11 = buildStraight(cfg, diamond1, 1)
  local diamond2 = buildDiamond(cfg, d11)
  local footer = buildStraight(cfg, diamond2, 1)
  buildConnect(cfg, diamond2, d11)
  buildConnect(cfg, diamond1, header)
  buildConnect(cfg, footer, from)
  footer = buildStraight(cfg, footer, 1)
  return footer
end

-- union-find nodes
local function newUF() return {parent = nil, bb = nil, dfs = 0, loop = nil} end
local function ufInit(u, bb, dfs) u.parent = u; u.bb = bb; u.dfs = dfs; u.loop = nil end
local function ufFind(u)
  local path = {}
  local n = 0
  local node = u
  while node ~= node.parent do
    if node.parent ~= node.parent.parent then n = n + 1; path[n] = node end
    node = node.parent
  end
  for i = 1, n do path[i].parent = node.parent end
  return node
end

local UNVISITED = -1
local BB_NONHEADER, BB_REDUCIBLE, BB_SELF, BB_IRREDUCIBLE, BB_DEAD = 1, 2, 3, 4, 5

local function findLoops(cfg)
  if not cfg.start then return 0 end
  local size = cfg.nblocks
  local nonBackPreds, backPreds, number, header, types, last, nodes = {}, {}, {}, {}, {}, {}, {}
  for i = 1, size do
    nonBackPreds[i] = {}
    backPreds[i] = {}
    nodes[i] = newUF()
  end
  for name, b in pairs(cfg.blocks) do number[b] = UNVISITED end
  -- depth-first numbering
  local function dfs(b, current)
    nodes[current].bb = b
    ufInit(nodes[current], b, current)
    number[b] = current
    local lastid = current
    local outs = b.outEdges
    for i = 1, b.nout do
      local t = outs[i]
      if number[t] == UNVISITED then lastid = dfs(t, lastid + 1) end
    end
    last[number[b]] = lastid
    return lastid
  end
  dfs(cfg.start, 1)
  local function isAncestor(w, v) return w <= v and v <= last[w] end
  for w = 1, size do
    header[w] = 1
    types[w] = BB_NONHEADER
    local nb = nodes[w].bb
    if not nb then
      types[w] = BB_DEAD
    else
      local ins = nb.inEdges
      for i = 1, nb.nin do
        local v = number[ins[i]]
        if v ~= UNVISITED then
          if isAncestor(w, v) then
            local bp = backPreds[w]; bp[getn(bp) + 1] = v
          else
            nonBackPreds[w][v] = true
          end
        end
      end
    end
  end
  header[1] = 1
  local loops = 0
  for w = size, 1, -1 do
    local nodePool = {}
    local np = 0
    local nw = nodes[w]
    if nw.bb then
      local bp = backPreds[w]
      for i = 1, getn(bp) do
        local v = bp[i]
        if v ~= w then np = np + 1; nodePool[np] = ufFind(nodes[v])
        else types[w] = BB_SELF end
      end
      local worklist = {}
      for i = 1, np do worklist[i] = nodePool[i] end
      local wl = np
      if np ~= 0 then types[w] = BB_REDUCIBLE end
      while wl > 0 do
        local x = worklist[1]
        for i = 1, wl - 1 do worklist[i] = worklist[i + 1] end
        worklist[wl] = nil
        wl = wl - 1
        for y in pairs(nonBackPreds[x.dfs]) do
          local ydash = ufFind(nodes[y])
          if not isAncestor(w, ydash.dfs) then
            types[w] = BB_IRREDUCIBLE
            nonBackPreds[w][ydash.dfs] = true
          elseif ydash.dfs ~= w then
            local found = false
            for i = 1, np do if nodePool[i] == ydash then found = true; break end end
            if not found then
              wl = wl + 1; worklist[wl] = ydash
              np = np + 1; nodePool[np] = ydash
            end
          end
        end
      end
      if np > 0 or types[w] == BB_SELF then
        loops = loops + 1
        for i = 1, np do
          local node = nodePool[i]
          header[node.dfs] = w
          node.parent = nw
        end
      end
    end
  end
  return loops
end

local function buildGraph(inner, outer)
  local cfg = newCfg()
  createNode(cfg, 0)
  buildBaseLoop(cfg, 0)
  createNode(cfg, 1)
  buildConnect(cfg, 0, 2)
  local n = 2
  for parlooptrees = 1, outer do
    createNode(cfg, n + 1)
    buildConnect(cfg, 2, n + 1)
    n = n + 1
    for i = 1, inner do
      local top = n
      n = buildStraight(cfg, n, 1)
      for j = 1, 4 do n = buildBaseLoop(cfg, n) end
      local bottom = buildStraight(cfg, n, 1)
      buildConnect(cfg, n, top)
      n = bottom
    end
    buildConnect(cfg, n, 1)
  end
  return cfg
end

local total, blocks = 0, 0
for r = 1, 1 do
  local cfg = buildGraph(10, 40)
  blocks = cfg.nblocks
  for k = 1, 3 do total = total + findLoops(cfg) end
end
print(blocks, total)
