// Rules of the property correction expert for the tests: one call makes a whole rule.
#pragma once

#include "experts/PropCorrection/QMCorProp.h"
#include "rtl/System.h"

// A new rule (the caller owns it) with every field given.
inline TPropDef* NewRule(bool active, const String& compName, const String& propName,
                         TCompareOper compare, const String& value, TPropAction action,
                         const String& toValue = String()) {
  auto* rule = new TPropDef;
  rule->SetActive(active);
  rule->SetCompName(compName);
  rule->SetPropName(propName);
  rule->SetCompare(compare);
  rule->SetValue(value);
  rule->SetAction(action);
  rule->SetToValue(toValue);
  return rule;
}
