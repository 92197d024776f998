#!/usr/bin/python3
"""Reads an iCalendar file with python3-icalendar and prints what it finds as JSON: every VEVENT and VTODO
with its UID, start, rule, excluded and extra dates, and the occurrences dateutil expands from the rule
(for rules without RSCALE, which dateutil does not know; at most the first 500 of an endless rule)."""
import itertools
import json
import sys

from dateutil import rrule
from icalendar import Calendar


def moment(value):
    dt = value.dt
    if hasattr(dt, "hour"):
        return dt.strftime("%Y-%m-%dT%H:%M")
    return dt.strftime("%Y-%m-%d")


def moments(prop):
    if prop is None:
        return []
    props = prop if isinstance(prop, list) else [prop]
    return [moment(v) for p in props for v in p.dts]


def zone(value):
    tz = getattr(value.dt, "tzinfo", None)
    return str(getattr(tz, "zone", tz)) if tz is not None else ""


def main():
    with open(sys.argv[1], "rb") as f:
        cal = Calendar.from_ical(f.read())
    out = []
    for comp in cal.walk():
        if comp.name not in ("VEVENT", "VTODO"):
            continue
        item = {"kind": comp.name, "uid": str(comp.get("uid")), "summary": str(comp.get("summary", ""))}
        if comp.get("dtstart") is not None:
            item["dtstart"] = moment(comp.get("dtstart"))
            item["tzid"] = zone(comp.get("dtstart"))
        if comp.get("due") is not None:
            item["due"] = moment(comp.get("due"))
        if comp.get("recurrence-id") is not None:
            item["recurrence_id"] = moment(comp.get("recurrence-id"))
        if comp.get("status") is not None:
            item["status"] = str(comp.get("status"))
        item["exdate"] = moments(comp.get("exdate"))
        item["rdate"] = moments(comp.get("rdate"))
        item["alarms"] = [str(a.get("action")) for a in comp.walk("VALARM")]
        rule = comp.get("rrule")
        if rule is not None:
            item["rrule"] = {k: [str(v) for v in vs] for k, vs in rule.items()}
            if "RSCALE" not in rule:
                start = comp.get("dtstart").dt
                dates = rrule.rrulestr(rule.to_ical().decode(), dtstart=start)
                item["occurrences"] = [d.strftime("%Y-%m-%dT%H:%M") for d in itertools.islice(dates, 500)]
        out.append(item)
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
