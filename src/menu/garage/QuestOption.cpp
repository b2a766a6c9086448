/*
 * Sends the option's sprite and tag to the event broker on a tap. Hiding the button restores its
 * y, width and height but keeps its current x.
 */
#include "menu/garage/QuestOption.h"

#include "foundation/events/EventBroker.h"

#include "engine/ui/RectTransform.h"

void QuestOption::OnOptionClick() { EventBroker::CallOnOptionClick(optionInfo.option.Sprite, optionInfo.option.addTag); }

void QuestOption::SetQuestData() { EventBroker::CallOnSetQuestData(); }

void QuestOption::OnDisable() {
  engine::Object* o = optionRectTransform.Get();
  if (o == nullptr) return;
  engine::RectTransform& rect = engine::RectTransform::Of(*o);
  rect.SetAnchoredPosition({rect.anchoredPosition().x, restY});
  rect.SetSizeDelta({restWidth, restHeight});
}
