-- Stage 0, level 2: the Observatory. The stairs lead down to the Workshop
-- (an exit of common.lua). The telescope, once the star lens is fitted,
-- opens the rune sequence, whose runes the chart on the wall gives in
-- order; the aligned stars slide the star vault's cover open, and its
-- dials give the Wayglass crank. The crank fitted, then the three tide
-- coins fed, wake the Wayglass; with the easel's story told as well, its
-- step ends the stage.

ObservatoryBg = ObjectTable({})

function ObservatoryBg.OnLevelLoad(obj)
  Demo.Log("level", "0.2 enter")
end

-- The step through the Wayglass: it takes the player only once the crank
-- is fitted, the coins are fed and the story is told (its polygon wakes
-- then); the stage's movie comes next.
WayglassStep = ObjectTable({})

local function StepOpen(level)
  return Demo.Flag(level, "CrankFitted") and Demo.Flag(level, "CoinsFed")
     and Demo.Flag(level, "StoryDone")
end

function WayglassStep.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_WAYGLASS_STEP", 40)
end

function WayglassStep.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_FORWARD }
end

function WayglassStep.OnUpdate(obj)
  local open = StepOpen(obj.mPdata.mCsData)
  if open ~= obj:IsPolyActive(0, 0) then
    obj:SetActive(0, 0, open)
    if open then
      Demo.Log("wayglass", "step open")
    end
  end
end

function WayglassStep.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if not StepOpen(level.mCsData) then
    return false
  end
  SetCurrentProfileData(gGobj, "CurrentCutSceneId", "CsStage1")
  level:LevelComplete(true, 3)
  Demo.Log("observatory", "stage end CrankFitted=" .. tostring(Demo.Flag(level.mCsData, "CrankFitted"))
           .. " CoinsFed=" .. tostring(Demo.Flag(level.mCsData, "CoinsFed"))
           .. " StoryDone=" .. tostring(Demo.Flag(level.mCsData, "StoryDone")))
  return true
end

-- The Wayglass: a tall mirror in a brass frame. Held over it, the crank
-- from the star vault is fitted (the level learns "CrankFitted" and the
-- glass stirs); then the three tide coins, fed at once, wake it (the level
-- learns "CoinsFed"): its pictures cycle from still glass to the open
-- passage, its glow comes on coloured by the glass's custom colours, and
-- it hums until the level is left. Fewer coins, and a line says how many
-- it wants. The glow is set up dark on entry and kept burning once fed,
-- its colours following the glass as it opens.
Wayglass = ObjectTable({})

local WAYGLASS_PSYS = "MV_PSYS_WAYGLASS"
local WAYGLASS_HUM = "MvSFX_WayglassHum"
local COINS_WANTED = 3
local WAYGLASS_LINE_TIME = 400
-- Glow colours per picture of the glass, start, middle and end: deep
-- violet while still, tide green as the passage opens.
local GLOW = {
  [0] = { { 120, 90, 220 }, { 80, 60, 180 }, { 30, 20, 90 } },
  [1] = { { 130, 110, 230 }, { 90, 80, 190 }, { 30, 30, 100 } },
  [2] = { { 140, 140, 235 }, { 90, 110, 200 }, { 30, 40, 110 } },
  [3] = { { 140, 180, 230 }, { 80, 140, 200 }, { 20, 60, 110 } },
  [4] = { { 140, 220, 220 }, { 70, 170, 190 }, { 20, 80, 100 } },
  [5] = { { 170, 250, 220 }, { 80, 200, 180 }, { 20, 90, 90 } },
}

local function WayglassLine(level, text)
  level:ShowInfo(text, XeLevelPlayData.XE_LPIDM_NORMAL_INFO, WAYGLASS_LINE_TIME)
end

local function Rgb(c)
  return Color(c[1], c[2], c[3])
end

local function HumOn(obj)
  if not obj.mCsData:IfExistsInt("HumKey") or obj.mCsData:GetInt("HumKey") < 0 then
    obj.mCsData:SetVal("HumKey", gGobj.mSoundPlayer:PlayLoopingSfx(WAYGLASS_HUM))
  end
end

-- The glass comes alive: glow in the glass's own colours, cycling
-- pictures, the hum.
local function Wake(obj)
  ChangeParticleSystemColor(obj.mPdata, obj, WAYGLASS_PSYS, 0)
  obj:StartParticleEmission()
  obj.mCsData:SetVal("GlowCel", 0)
  obj.mCsData:SetVal("CycleImages", true)
  HumOn(obj)
end

function Wayglass.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_WAYGLASS", 60)
end

function Wayglass.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_HAND }
end

-- The glow is made on entry but emits nothing until the coins are fed.
function Wayglass.OnLevelLoad(obj)
  obj.mCsData:SetVal("HumKey", -1)
  -- The glow is the glass's own, not a sparkle the level stops.
  obj.mCsData:SetVal("DontAutoStopParticleSystem", true)
  obj:SetupParticleSystem(WAYGLASS_PSYS)
  if Demo.Flag(obj.mPdata.mCsData, "CoinsFed") then
    Wake(obj)
    Demo.Log("wayglass", "awake")
  else
    obj:StopParticleEmission(true)
    Demo.Log("wayglass", "glow off")
  end
end

function Wayglass.OnLevelExit(obj)
  if obj.mCsData:IfExistsInt("HumKey") and obj.mCsData:GetInt("HumKey") >= 0 then
    gGobj.mSoundPlayer:StopLoopingSfx(obj.mCsData:GetInt("HumKey"))
    obj.mCsData:SetVal("HumKey", -1)
  end
end

local function FeedCoins(obj, coin)
  local level = obj.mPdata
  local count = 1
  if coin.mCsData:IfExistsInt("StackCount") then
    count = coin.mCsData:GetInt("StackCount")
  end
  if count < COINS_WANTED then
    WayglassLine(level, string.format(Demo.Text("MV_TXT_WAYGLASS_FEW_COINS"), COINS_WANTED, count))
    Demo.Log("wayglass", "coins " .. count .. " of " .. COINS_WANTED)
    return
  end
  Demo.Take(level, "inv_coin")
  level.mCsData:SetVal("CoinsFed", true)
  Demo.Sound("MvSFX_gen_ObjectUsed")
  Wake(obj)
  WayglassLine(level, Demo.Text("MV_TXT_WAYGLASS_AWAKE"))
  Demo.Log("wayglass", "coins fed")
end

function Wayglass.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  local crank = Demo.Flag(level.mCsData, "CrankFitted")
  if heldName == "inv_crank" and not crank then
    Demo.Take(level, "inv_crank")
    level.mCsData:SetVal("CrankFitted", true)
    obj.mCurCell = 1
    Demo.Sound("MvSFX_gen_ObjectInInv")
    WayglassLine(level, Demo.Text("MV_TXT_WAYGLASS_CRANK"))
    Demo.Log("wayglass", "crank fitted")
    return true
  end
  if heldName == "inv_coin" and crank and not Demo.Flag(level.mCsData, "CoinsFed") then
    FeedCoins(obj, held)
    return true
  end
  local line = "MV_TXT_WAYGLASS_STILL"
  if Demo.Flag(level.mCsData, "CoinsFed") then
    line = "MV_TXT_WAYGLASS_OPEN"
    if not Demo.Flag(level.mCsData, "StoryDone") then
      line = "MV_TXT_WAYGLASS_NO_STORY"
    end
  elseif crank then
    line = "MV_TXT_WAYGLASS_COINS"
  end
  WayglassLine(level, Demo.Text(line))
  Demo.Log("wayglass", line)
  return true
end

function Wayglass.OnUpdate(obj)
  if not Demo.Flag(obj.mPdata.mCsData, "CoinsFed") then
    return
  end
  -- Fed, the glow burns on: a system that died away is lit again.
  if not obj:ParticleSystemOn() then
    Wake(obj)
    Demo.Log("wayglass", "glow relit")
  end
  -- The glow takes the colour of the picture the glass shows.
  local cel = obj.mCurCell
  if GLOW[cel] and obj.mCsData:GetInt("GlowCel") ~= cel + 1 then
    -- (cel + 1: an absent key reads 0.)
    obj.mCsData:SetVal("GlowCel", cel + 1)
    local c = GLOW[cel]
    obj:SetEmitterColors(0, Rgb(c[1]), Rgb(c[2]), Rgb(c[3]))
  end
end

-- The easel of twelve sketches opens the story board; once they stand in
-- order the easel fades to the Wayglass diagram. The board keeps its
-- pictures in the easel's custom data between openings; the sounds of a
-- sketch picked up and put down are the easel's to choose.
Easel = ObjectTable({})

function Easel.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_EASEL", -40)
end

function Easel.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function Easel.OnClick(obj, heldName, held, poly, x, y)
  if Demo.Flag(obj.mCsData, "StoryDone") then
    obj.mPdata:ShowInfo(Demo.Text("MV_TXT_EASEL_DIAGRAM"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO, 400)
    Demo.Log("easel", "diagram")
    return true
  end
  obj.mCsData:SetVal("SoundPicked", "MvSFX_gen_ObjectPickup")
  obj.mCsData:SetVal("SoundPlaced", "MvSFX_gen_CloseLook")
  AddStoryArrangeWidget(obj.mPdata, obj, "StoryDone")
  Demo.Log("puzzle", "story board")
  return true
end

-- The board writes the level's "StoryDone" when solved or skipped; the
-- easel keeps its own flag so the diagram stays.
function Easel.OnUpdate(obj)
  local level = obj.mPdata.mCsData
  if Demo.Flag(obj.mCsData, "StoryDone") or not Demo.Flag(level, "StoryDone") then
    return
  end
  obj.mCsData:SetVal("StoryDone", true)
  obj:StartFadeRects(40)
  Demo.Log("observatory", "story done")
end

-- The star vault: hidden under its cover until the stars stand aligned
-- ("StarsAligned", from the telescope's rune sequence); then the cover
-- slides away (the vault fades in) and its dials (the easy dial while the
-- profile shows hints) may be tried. The dials write the level's
-- "VaultOpen" when solved and nothing when closed unsolved (each such
-- closing shortens the vault's next shuffle, its "InitialRevolve"); the
-- vault then shows open and gives the Wayglass crank.
StarVault = ObjectTable({})

local VAULT_SHOWN = 1
local VAULT_FADE = 40

local function VaultShown(obj)
  return obj.mState >= VAULT_SHOWN
end

function StarVault.OnMouseEnter(obj, held)
  if VaultShown(obj) then
    Demo.ShowName(obj, "MV_OBJ_STAR_VAULT", 30)
  end
end

function StarVault.GetCursorInfo(obj, poly, heldName)
  return { [0] = VaultShown(obj) and not Demo.Flag(obj.mCsData, "Opened"),
           [1] = XeGobj.CURSOR_ZOOM }
end

function StarVault.GetParticleSystemInfo(obj, poly, heldName)
  return { [0] = VaultShown(obj) and not Demo.Flag(obj.mCsData, "Opened"),
           [1] = "MV_PSYS_MOUSE_SPARKLE" }
end

function StarVault.OnClick(obj, heldName, held, poly, x, y)
  if not VaultShown(obj) or Demo.Flag(obj.mCsData, "Opened") then
    return false
  end
  AddVaultRevolveWidget(obj.mPdata, obj, "VaultOpen")
  Demo.Log("vault", "dials shuffle=" .. obj.mCsData:GetInt("InitialRevolve"))
  return true
end

function StarVault.OnUpdate(obj)
  local level = obj.mPdata
  if not VaultShown(obj) then
    if Demo.Flag(level.mCsData, "StarsAligned") then
      obj.mState = VAULT_SHOWN
      obj.mAlpha:SetupChange(0, 255, VAULT_FADE, XeAutoNumChgr.XE_ANCM_LINEAR)
      Demo.Log("vault", "cover open")
    end
    return
  end
  if Demo.Flag(obj.mCsData, "Opened") or not Demo.Flag(level.mCsData, "VaultOpen") then
    return
  end
  obj.mCsData:SetVal("Opened", true)
  obj.mCurCell = 1
  local pos = obj.mMover:GetPos()
  Demo.Give(level, "inv_crank", pos.x + 80, pos.y + 100)
  Demo.Log("vault", "open level=" .. tostring(Demo.Flag(level.mCsData, "VaultOpen")))
end

-- The telescope takes the star lens from the Workshop's block drawer: held
-- and clicked on the telescope it is fitted (the level learns "LensFitted")
-- and used up; from then on a click opens the rune sequence of record 0,
-- which writes the level's "StarsAligned" once every slot shows its rune.
Telescope = ObjectTable({})

function Telescope.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_TELESCOPE", 70)
end

function Telescope.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function Telescope.OnClick(obj, heldName, held, poly, x, y)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, "StarsAligned") then
    level:ShowInfo(Demo.Text("MV_TXT_STARS_ALIGNED"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO, 400)
    Demo.Log("telescope", "aligned")
    return true
  end
  if not Demo.Flag(level.mCsData, "LensFitted") then
    if heldName ~= "inv_lens" then
      level:ShowImportantInfo(Demo.Text("MV_TXT_NEED_LENS"))
      Demo.Log("telescope", "needs lens")
      return true
    end
    Demo.Take(level, "inv_lens")
    level.mCsData:SetVal("LensFitted", true)
    obj.mCurCell = 1
    Demo.Sound("MvSFX_gen_ObjectInInv")
    Demo.Log("telescope", "lens fitted")
    return true
  end
  AddSequenceWidget(level, "StarsAligned", 0)
  Demo.Log("puzzle", "rune sequence")
  return true
end

function Telescope.OnUpdate(obj)
  local level = obj.mPdata.mCsData
  -- A saved level with the lens fitted shows it again.
  if Demo.Flag(level, "LensFitted") and obj.mCurCell == 0 then
    obj.mCurCell = 1
  end
  if Demo.Flag(obj.mCsData, "StarsSeen") or not Demo.Flag(level, "StarsAligned") then
    return
  end
  obj.mCsData:SetVal("StarsSeen", true)
  Demo.Log("telescope", "stars aligned level=" .. tostring(Demo.Flag(level, "StarsAligned")))
end

-- Ysolde's chart of the rising stars, pinned on the wall by the Wayglass:
-- the four star figures the telescope's sequence wants, numbered in the
-- order they rise, left to right. A click reads it out.
SkyChart = ObjectTable({})

function SkyChart.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_SKY_CHART", 20)
end

function SkyChart.GetCursorInfo(obj, poly, heldName)
  return { [0] = true, [1] = XeGobj.CURSOR_ZOOM }
end

function SkyChart.OnClick(obj, heldName, held, poly, x, y)
  obj.mPdata:ShowInfo(Demo.Text("MV_TXT_SKY_CHART"), XeLevelPlayData.XE_LPIDM_NORMAL_INFO, 400)
  Demo.Log("observatory", "sky chart read")
  return true
end

-- The map table's torn star chart opens the jigsaw. The level learns
-- "ChartMended" once every piece is placed, and the table pays the third
-- tide coin onto the stack in the bar, once; a chart left unfinished pays
-- nothing and may be tried again.
MapTable = ObjectTable({})

function MapTable.OnMouseEnter(obj, held)
  Demo.ShowName(obj, "MV_OBJ_MAP_TABLE", -40)
end

function MapTable.GetCursorInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mCsData, "Paid"), [1] = XeGobj.CURSOR_ZOOM }
end

function MapTable.OnClick(obj, heldName, held, poly, x, y)
  if Demo.Flag(obj.mCsData, "Paid") then
    return false
  end
  AddJigsawWidget(obj.mPdata, "ChartMended", 0)
  Demo.Log("puzzle", "jigsaw")
  return true
end

function MapTable.OnUpdate(obj)
  local level = obj.mPdata
  if Demo.Flag(level.mCsData, "ChartMended") and not Demo.Flag(obj.mCsData, "Paid") then
    obj.mCsData:SetVal("Paid", true)
    local pos = obj.mMover:GetPos()
    Demo.Log("observatory", "chart mended")
    Demo.Give(level, "inv_coin", pos.x + 110, pos.y + 20)
  end
end

-- The mouse sparkle follows the hand: the map table, paid, shows neither.
function MapTable.GetParticleSystemInfo(obj, poly, heldName)
  return { [0] = not Demo.Flag(obj.mCsData, "Paid"), [1] = "MV_PSYS_MOUSE_SPARKLE" }
end
