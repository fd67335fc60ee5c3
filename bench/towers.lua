-- Towers of Hanoi with discs as linked tables on three piles
local piles
local moves
local function pushDisk(disk, pile)
  local top = piles[pile]
  if top and disk.size >= top.size then error("cannot put a big disk on a smaller one") end
  disk.next = top
  piles[pile] = disk
end
local function popDiskFrom(pile)
  local top = piles[pile]
  if not top then error("attempt to remove a disk from an empty pile") end
  piles[pile] = top.next
  top.next = nil
  return top
end
local function moveTopDisk(from, to)
  pushDisk(popDiskFrom(from), to)
  moves = moves + 1
end
local function buildTowerAt(pile, disks)
  for i = disks, 0, -1 do pushDisk({size = i, next = nil}, pile) end
end
local function moveDisks(disks, from, to)
  if disks == 1 then
    moveTopDisk(from, to)
  else
    local other = 6 - from - to
    moveDisks(disks - 1, from, other)
    moveTopDisk(from, to)
    moveDisks(disks - 1, other, to)
  end
end
local total = 0
for r = 1, 150 do
  piles = {}
  buildTowerAt(1, 13)
  moves = 0
  moveDisks(13, 1, 2)
  total = total + moves
end
print(total)
