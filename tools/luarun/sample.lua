-- luarun's sample: tagged text over the tool's backdrop, drawn through the
-- engine's script API. luarun calls Update(step) and Draw(g, step) once per
-- update.

local Sample = {
    step = 0,
}

function Update(step)
    Sample.step = step
end

function Draw(g, step)
    XeSetFont(g, "MV_FONT_TITLE")
    g:SetColor(Color(250, 212, 120))
    g:DrawStringColor("The lantern keeper's tower", 40, 80, -1)

    XeSetFont(g, "MV_FONT_BODY")
    g:SetColor(Color(235, 230, 220))
    g:DrawStringColor("Update ^FFC060^" .. step .. "^oldclr^ of the run", 40, 130, -1)
    local widest = nil
    g:DrawStringWordWrapped("A ^70C8FF^cold wind^oldclr^ comes up from the harbour. " ..
        "The lamp at the top of the tower has gone out, and the keeper is nowhere to be seen.",
        40, 170, 400, -1, -1, widest)
end
