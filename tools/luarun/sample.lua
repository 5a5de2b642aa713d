-- luarun's sample: images, tagged text, a turning and fading sprite, an
-- additive sparkle round it, a burst of the game's own sparkle over the text
-- panel, and smoke that follows a path over the sea. luarun calls
-- Update(step) and Draw(g, step) once per update; everything is counted in
-- updates.

local backdrop = XeImageWrap("LUARUN_BACKDROP")
local panel = XeImageWrap("LUARUN_PANEL")
local body = XeFontWrap("MV_FONT_BODY")

local gemX, gemY = 720, 250
local gem = LuaRun.Sprite(XeImageWrap("LUARUN_GEM"):GetImage())
gem.mMover:SetCurrentPosition(XeVector2d(gemX, gemY))

local ring = LuaRun.Particles(LuaRun.ScriptFolder .. "/sparkle.xml")
ring:SetPos(gemX, gemY)
ring:Restart()

-- The game's burst, made when it starts: an update deletes an emitter that
-- is not running. Its rectangle is 200 x 60 from the position.
local panelX, panelY = 40, 150
local burst = nil

-- The smoke's path: from one point to the next, slowing down at each.
local path = {
    XeVector2d(150, 640), XeVector2d(380, 580), XeVector2d(600, 660), XeVector2d(860, 600),
}
local leg = 1
local mover = XeAutoMover()
mover:SetupMove(path[1], path[2], XeAutoMover.XE_AMM_DECCEL, 30)
local smoke = LuaRun.Particles(LuaRun.ScriptFolder .. "/smoke.xml")
smoke:SetPos(path[1].x, path[1].y)
smoke:Restart()

local function StepEffect(effect)
    effect:Move(1)
    effect:Update(1)
end

function Update(step)
    -- Turn all the time; fade out from update 20, back in from update 70.
    gem.mRotation:SetCurrent(step * 0.05)
    if step == 20 then
        gem:FadeOut(40)
    elseif step == 70 then
        gem:FadeIn()
    end
    gem:Update(1)
    gem.mAlpha:Update(1)

    if step == 10 then
        burst = LuaRun.Particles("data/misc/emitters/MV_PSYS_SUDDEN_SPARKLE.xml")
        burst:SetPos(panelX + 110, panelY + 45)
        burst:Restart()
    end

    mover:Move(1)
    mover:Update(1)
    if mover:FinishedMove() and leg < #path - 1 then
        leg = leg + 1
        mover:SetupMove(path[leg], path[leg + 1], XeAutoMover.XE_AMM_DECCEL, 30)
    end
    local at = mover:GetPos()
    smoke:SetPos(at.x, at.y)

    StepEffect(ring)
    StepEffect(smoke)
    if burst then
        StepEffect(burst)
    end
end

function Draw(g, step)
    g:DrawImage(backdrop:GetImage(), 0, 0)
    smoke:Draw(g)

    g:DrawImage(panel:GetImage(), panelX, panelY)
    XeSetFont(g, "MV_FONT_TITLE")
    g:SetColor(Color(250, 212, 120))
    g:DrawStringColor("The lantern keeper's tower", 40, 90, -1)

    XeSetFont(g, "MV_FONT_BODY")
    g:SetColor(Color(235, 230, 220))
    g:DrawStringWordWrapped("A ^70C8FF^cold wind^oldclr^ comes up from the harbour. The lamp " ..
        "at the top of the tower has gone out, and the ^FFC060^keeper^oldclr^ is nowhere " ..
        "to be seen.", panelX + 16, panelY + 30, 388, -1, -1, nil)
    g:DrawStringColor("Update ^FFC060^" .. step .. "^oldclr^, the gem's alpha ^FFC060^" ..
        math.floor(gem.mAlpha:GetVal()) .. "^oldclr^", panelX + 16, panelY + 130, -1)

    gem:Draw(g)
    ring:Draw(g)
    if burst then
        burst:Draw(g)
    end

    local caption = "The Wayglass"
    g:SetColor(Color(200, 230, 255))
    g:DrawString(caption, gemX - math.floor(body:StringWidth(caption) / 2), gemY + 80)
end

XePrintLog("sample ready: " .. #path .. " points on the smoke's path")
