// Redraws the gift preview as the compose form changes. Texts go in through textContent, so
// nothing typed is ever read as markup.
"use strict";
(function () {
  const icons = { cannon: "ui_icon_cannon", coin: "ui_icon_coin", extralife: "ui_icon_heart",
                  upgrade: "ui_icon_power" };
  function redraw(form, popup) {
    popup.querySelector("[data-preview=title]").textContent = form.elements.title.value;
    popup.querySelector("[data-preview=message]").textContent = form.elements.message.value;
    const list = popup.querySelector("[data-preview=items]");
    list.replaceChildren();
    for (let i = 0; form.elements["type" + i]; ++i) {
      const type = form.elements["type" + i].value;
      if (!icons[type]) continue;
      const item = document.createElement("li");
      const img = document.createElement("img");
      img.src = "/art/" + icons[type] + ".png";
      img.alt = type;
      const label = document.createElement("span");
      label.textContent = type === "cannon" ? "cannon " + form.elements["val" + i].value
                                            : "+" + form.elements["amount" + i].value;
      item.append(img, label);
      list.append(item);
    }
  }
  document.addEventListener("DOMContentLoaded", function () {
    const form = document.getElementById("compose");
    const popup = document.getElementById("preview");
    if (!form || !popup) return;
    form.addEventListener("input", function () { redraw(form, popup); });
    form.addEventListener("change", function () { redraw(form, popup); });
  });
})();
