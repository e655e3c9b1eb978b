// The platform's cursors as the desktop's own.
#include "sdl_input.h"

#include "win/input.h"
#include "win/resource.h"

namespace win::display {

// Translates a platform cursor into the SDL shape that stands in for it. The cursor's identifier
// is looked up in a fixed table, where IDC_SIZE and IDC_SIZEALL share one shape. An identifier the
// table lacks falls through the loop to the arrow, so the caller gets a shape in either case.
SDL_SystemCursor system_cursor_of(HCURSOR cursor) {
    struct Shape {
        ResourceId id;
        SDL_SystemCursor shown;
    };
    static constexpr Shape shapes[] = {
        {IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW},         {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},
        {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT},           {IDC_APPSTARTING, SDL_SYSTEM_CURSOR_WAITARROW},
        {IDC_CROSS, SDL_SYSTEM_CURSOR_CROSSHAIR},     {IDC_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
        {IDC_SIZENESW, SDL_SYSTEM_CURSOR_SIZENESW},   {IDC_SIZEWE, SDL_SYSTEM_CURSOR_SIZEWE},
        {IDC_SIZENS, SDL_SYSTEM_CURSOR_SIZENS},       {IDC_SIZEALL, SDL_SYSTEM_CURSOR_SIZEALL},
        {IDC_SIZE, SDL_SYSTEM_CURSOR_SIZEALL},        {IDC_NO, SDL_SYSTEM_CURSOR_NO},
        {IDC_HAND, SDL_SYSTEM_CURSOR_HAND},
    };
    const WORD id = system_cursor_id(cursor);
    for (const Shape& s : shapes)
        if (s.id.id == id)
            return s.shown;
    return SDL_SYSTEM_CURSOR_ARROW;
}

} // namespace win::display
