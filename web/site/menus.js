// The menu bar, after the WAI-ARIA menubar pattern: one tab stop (a roving
// tabindex over the three titles); Left and Right between the titles and
// between open menus; Down, Up, Home and End within a menu; Enter and
// Space choose; Escape closes a menu and returns the focus; Alt with a
// title's mnemonic letter opens its menu from anywhere, and in an open
// menu an item's mnemonic letter chooses it, as on the desktop.  Pointer
// and touch: a title opens its menu, another title under the pointer takes
// over while one is open, a tap outside closes it.

// Splits a caption with an "&" mnemonic marker ("E&xit") into the text
// before the letter, the letter and the text after it; "&&" stands for "&".
// The site's build writes each caption so, the letter in a span of class
// "mnemonic" that the page underlines.
export function splitCaption(caption) {
  let before = "";
  let letter = "";
  let after = "";
  for (let i = 0; i < caption.length; ++i) {
    const c = caption[i];
    if (c === "&" && i + 1 < caption.length) {
      const next = caption[++i];
      if (next !== "&" && letter === "") {
        letter = next;
        continue;
      }
      if (letter === "") before += next;
      else after += next;
      continue;
    }
    if (letter === "") before += c;
    else after += c;
  }
  return { before, letter, after };
}

// The mnemonic letter an element's caption marks (lower case), or "".
export function mnemonicOf(element) {
  return element.querySelector(".mnemonic")?.textContent.toLowerCase() ?? "";
}

const isEnabled = (item) => item.getAttribute("aria-disabled") !== "true";
// Whether a control the focus went back to (or is to go back to) can still
// take it: in the page, shown and enabled.
const canTakeFocus = (control) => control.isConnected && control.offsetParent !== null && !control.disabled;
// How long after a menu command the focus is kept where it went back to
// (see MenuBar.keepPlace): longer than a screen reader takes to present the
// closed menu on a busy machine, shorter than a player takes to move on.
const KEEP_PLACE_MS = 5000;

export class MenuBar {
  // `menus`: [{ title: button, list: element, items: [{ element, mnemonic,
  // choose() }] }], with each title's `mnemonic` letter.  `blocked()` tells
  // when the page takes no input (a modal box is open).
  constructor(bar, menus, blocked) {
    this.bar = bar;
    this.menus = menus;
    this.blocked = blocked;
    this.open = -1;
    this.returnTo = null;
    this.keep = null;
    menus.forEach((menu, index) => this.wire(menu, index));
    // Where the focus was before it came to the menu bar, to go back to.
    bar.addEventListener("focusin", (event) => {
      const from = event.relatedTarget;
      if (this.keepPlace(event.target, from)) return;
      if (!(from instanceof Node) || !bar.contains(from)) {
        this.returnTo = from instanceof HTMLElement ? from : null;
      }
    });
    // The player's own keys and pointer end the watch of keepPlace().
    const ownInput = () => { this.keep = null; };
    document.addEventListener("keydown", ownInput, true);
    document.addEventListener("pointerdown", ownInput, true);
    document.addEventListener("pointerdown", (event) => {
      if (this.open >= 0 && !bar.contains(event.target)) this.close(false);
    });
    document.addEventListener("keydown", (event) => this.onDocumentKey(event));
    // Whether the pointer really moved: an engine reports a move, at the
    // same place, when a menu opens under a pointer at rest, and that must
    // not take the focus from the item the keyboard chose.
    this.pointerAt = null;
    this.pointerMoved = false;
    document.addEventListener("pointermove", (event) => {
      const at = this.pointerAt;
      this.pointerMoved = at === null || at.x !== event.clientX || at.y !== event.clientY;
      this.pointerAt = { x: event.clientX, y: event.clientY };
    }, true);
  }

  wire(menu, index) {
    const { title, list, items } = menu;
    title.addEventListener("click", () => {
      if (this.open === index) this.close(true);
      else this.show(index, -2);
    });
    title.addEventListener("pointerenter", (event) => {
      if (this.open >= 0 && this.open !== index && event.pointerType === "mouse") this.show(index, -2);
    });
    title.addEventListener("keydown", (event) => this.onTitleKey(event, index));
    title.addEventListener("focus", () => this.rove(index));
    list.addEventListener("keydown", (event) => this.onMenuKey(event, index));
    // The focus moving elsewhere (a click on a box, a screen reader's
    // jump) closes the menu; the window losing it does not.
    list.addEventListener("focusout", (event) => {
      const to = event.relatedTarget;
      if (this.open === index && to instanceof Node && !this.bar.contains(to)) this.close(false);
    });
    items.forEach((item) => {
      item.element.addEventListener("click", () => this.choose(index, item));
      item.element.addEventListener("pointermove", (event) => {
        if (event.pointerType === "mouse" && this.pointerMoved && document.activeElement !== item.element) {
          item.element.focus({ preventScroll: true });
        }
      });
    });
  }

  // The roving tabindex: the title last visited is the menu bar's tab stop.
  rove(index) {
    this.menus.forEach((menu, i) => { menu.title.tabIndex = i === index ? 0 : -1; });
  }

  // Opens menu `index` and focuses its item `at` (-1 the last), or with
  // `at` -2 (a click or a tap) leaves the focus on its title.
  show(index, at) {
    if (this.open >= 0 && this.open !== index) this.hide(this.open);
    const { title, list, items } = this.menus[index];
    this.open = index;
    this.rove(index);
    list.hidden = false;
    this.keepInside(list);
    title.setAttribute("aria-expanded", "true");
    if (at === -2) {
      if (document.activeElement !== title) title.focus({ preventScroll: true });
      return;
    }
    const item = items[at < 0 ? items.length + at : at];
    item.element.focus({ preventScroll: true });
  }

  // A menu that would run past the screen's right edge (large text, a
  // narrow screen) moves left, as far as the screen's left edge.
  keepInside(list) {
    list.style.left = "";
    const room = document.documentElement.clientWidth;
    const box = list.getBoundingClientRect();
    if (box.right > room) list.style.left = `${Math.max(0, room - box.width) - box.left}px`;
  }

  hide(index) {
    const { title, list } = this.menus[index];
    list.hidden = true;
    title.setAttribute("aria-expanded", "false");
    if (this.open === index) this.open = -1;
  }

  // Closes the open menu; with `refocus`, the focus goes back to its title.
  close(refocus) {
    if (this.open < 0) return;
    const index = this.open;
    const inMenu = this.menus[index].list.contains(document.activeElement);
    this.hide(index);
    if (refocus || inMenu) this.menus[index].title.focus({ preventScroll: true });
  }

  // Where the focus goes back to when the menu bar lets it go: where it was
  // before the menu bar took it, when that is still there to take it; else
  // null, and the focus stays on the menu bar.
  takeReturn() {
    const back = this.returnTo;
    this.returnTo = null;
    return back && canTakeFocus(back) ? back : null;
  }

  leave() {
    this.takeReturn()?.focus({ preventScroll: true });
  }

  // Chooses an item: the menu closes, the focus goes back to where it was,
  // then the command runs.  A disabled item does nothing.  The focus goes
  // straight from the item to where it returns (the menu's title only when
  // that is gone), never by way of the title or the page, and the menu is
  // hidden only then: hiding it first would drop the focus to the page.
  choose(index, item) {
    if (!isEnabled(item.element) || this.blocked()) return;
    // Closed already, so that the list's focusout does not close it again.
    if (this.open === index) this.open = -1;
    const back = this.takeReturn();
    (back ?? this.menus[index].title).focus({ preventScroll: true });
    this.hide(index);
    item.choose();
    // Where the command left the focus: there, or on the control after it
    // when the command hid it (Remove Wave on the last wave's arrow).
    const at = document.activeElement;
    if (back && at instanceof HTMLElement && !this.bar.contains(at)) {
      this.keep = { back: at, until: performance.now() + KEEP_PLACE_MS };
    }
  }

  // A screen reader may move the focus onto a title as it closes: Orca 48,
  // in browse mode on the control the focus went back to, presents the
  // title's change to collapsed by moving its caret onto the title, and
  // with it the focus (twice: it focuses the title, then sets the caret in
  // it), where the next Space would open the menu.  So, until the next key
  // or pointer press the page sees (and for a few seconds at most), a title
  // that takes the focus from where a menu command left it gives it
  // straight back.  Returns whether it did.
  keepPlace(target, from) {
    const keep = this.keep;
    if (!keep || from !== keep.back || !this.menus.some((menu) => menu.title === target)) return false;
    if (performance.now() > keep.until || !canTakeFocus(from)) {
      this.keep = null;
      return false;
    }
    from.focus({ preventScroll: true });
    return true;
  }

  step(index, delta) {
    const count = this.menus.length;
    return (index + delta + count) % count;
  }

  onTitleKey(event, index) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    let handled = true;
    switch (event.key) {
    case "ArrowRight":
    case "ArrowLeft": {
      const next = this.step(index, event.key === "ArrowRight" ? 1 : -1);
      if (this.open >= 0) this.show(next, -2);
      this.menus[next].title.focus();
      break;
    }
    case "Home":
      this.menus[0].title.focus();
      break;
    case "End":
      this.menus[this.menus.length - 1].title.focus();
      break;
    case "ArrowDown":
    case "Enter":
    case " ":
      this.show(index, 0);
      break;
    case "ArrowUp":
      this.show(index, -1);
      break;
    case "Escape":
      if (this.open >= 0) this.close(true);
      else this.leave();
      break;
    default: {
      const letter = event.key.length === 1 ? event.key.toLowerCase() : "";
      const found = letter ? this.menus.findIndex((menu) => menu.mnemonic === letter) : -1;
      if (found >= 0) this.show(found, 0);
      else handled = false;
    }
    }
    if (handled) {
      event.preventDefault();
      event.stopPropagation();
    }
  }

  onMenuKey(event, index) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const { items } = this.menus[index];
    const at = items.findIndex((item) => item.element === document.activeElement);
    let handled = true;
    switch (event.key) {
    case "ArrowDown":
      items[(at + 1) % items.length].element.focus();
      break;
    case "ArrowUp":
      items[(at <= 0 ? items.length : at) - 1].element.focus();
      break;
    case "Home":
      items[0].element.focus();
      break;
    case "End":
      items[items.length - 1].element.focus();
      break;
    case "ArrowRight":
    case "ArrowLeft":
      this.show(this.step(index, event.key === "ArrowRight" ? 1 : -1), 0);
      break;
    case "Escape":
      this.close(true);
      break;
    case "Enter":
    case " ":
      if (at >= 0) this.choose(index, items[at]);
      break;
    case "Tab":
      // The focus moves on from the menu's title, and the menu closes.
      this.close(true);
      handled = false;
      break;
    default: {
      const letter = event.key.length === 1 ? event.key.toLowerCase() : "";
      const item = letter ? items.find((candidate) => candidate.mnemonic === letter) : undefined;
      if (item) this.choose(index, item);
      else handled = letter !== "";
    }
    }
    if (handled) {
      event.preventDefault();
      event.stopPropagation();
    }
  }

  // Alt with a title's letter opens its menu, wherever the focus is.
  onDocumentKey(event) {
    if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || this.blocked()) return;
    const code = event.code || "";
    const letter = code.startsWith("Key") ? code.slice(3).toLowerCase() : event.key.toLowerCase();
    const index = this.menus.findIndex((menu) => menu.mnemonic === letter);
    if (index < 0) return;
    event.preventDefault();
    event.stopPropagation();
    if (!this.bar.contains(document.activeElement)) this.returnTo = document.activeElement;
    this.show(index, 0);
  }
}
