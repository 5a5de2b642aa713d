/*
 * Picks the hint to show from a counter in the profile and stores the counter's next value back,
 * wrapping at seven.
 */
#include "app/engine/mv_loading_hints.h"

#include "gamedata/xe_xml_data.h"

int TakeLoadingHintNumber(TiXmlDocument* profile)
{
    int n = 0;
    if (profile)
        XeXmlData::get_int(*profile, "CurrentLoadingHelpStr", n);
    if (n >= kLoadingHintCount)
        n = 0;
    if (profile)
        XeXmlData::set_int(*profile, "CurrentLoadingHelpStr", n + 1);
    return n;
}

std::string LoadingHintId(int n)
{
    return "MV_LVL_LOAD_INFO" + std::to_string(n);
}
