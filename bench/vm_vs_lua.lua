-- The same programs as bench/vm_vs_lua.cpp, on Lua 5.4. Prints
-- "NAME SECONDS VALUE" per program: the median of several runs in CPU time of
-- the process (os.clock), the clock bench_vm_vs_lua reads too. An argument
-- names the one program to run.
local function iloop(n)
  local s = 0
  for i = 1, n do s = (s + i) & 0xFFFFFFFF end
  if s >= 0x80000000 then s = s - 0x100000000 end -- as a signed 32-bit integer
  return s
end
local function rloop(n)
  local x = 0.0
  for i = 1, n do x = x * 0.9999999 + 0.5 end
  return x
end
local function scat(n)
  local s = ""
  for i = 1, n do s = s .. "x" end
  return #s
end
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local function aidx(n)
  local a = {}
  for i = 1, 1000 do a[i] = 0 end
  for k = 1, n do
    for i = 1, 1000 do a[i] = a[i] + k end
  end
  return a[1000]
end
-- Two dimensions as a table of rows.
local function aidx2(n)
  local a = {}
  for i = 1, 100 do
    local row = {}
    for j = 1, 10 do row[j] = 0 end
    a[i] = row
  end
  for k = 1, n do
    for i = 1, 100 do
      for j = 1, 10 do a[i][j] = a[i][j] + k end
    end
  end
  return a[100][10]
end
local function asum(n)
  local a = {}
  for i = 1, 1000 do a[i] = i end
  local t = 0
  for k = 1, n do
    for i = 1, 1000 do t = t + a[i] end
  end
  return t
end
-- Currency as integers scaled by 10^6.
local function cur(n)
  local t, p = 0, 1250000
  for i = 1, n do t = t + p * 3 end
  return t / 1000000
end
local function strf(n)
  local t, s = 0, "quelques mots"
  for i = 1, n do t = t + #string.upper(s) end
  return t
end
local programs = {
  {"integer_loop", iloop, 10000000},
  {"real_loop", rloop, 10000000},
  {"string_concat", scat, 20000},
  {"recursive_call", fib, 30},
  {"array_loop", aidx, 10000},
  {"array2_loop", aidx2, 10000},
  {"array_sum", asum, 4000},
  {"currency", cur, 10000000},
  {"text_functions", strf, 1000000},
}
local runs = 5
local only = arg and arg[1]
for _, p in ipairs(programs) do
  if only and p[1] ~= only then goto continue end
  local times, value = {}, 0
  for r = 1, runs do
    local t = os.clock()
    value = p[2](p[3])
    times[r] = os.clock() - t
  end
  table.sort(times)
  print(string.format("%s %.6f %s", p[1], times[(runs + 1) // 2], tostring(value)))
  ::continue::
end
