#pragma once
// Makes the screen components known to object templates: each screen's class by the name its
// template gives ("UICommon", "UIClose", …) and "UIStaticText". Screens whose own class is not
// written yet are made as a plain UIBase under their name, so their templates already load,
// show and hide. UIManager calls this at creation; calling again is harmless.
void RegisterScreenComponents();
