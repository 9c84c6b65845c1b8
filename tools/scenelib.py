"""Small builders for scene-file entries, shared by the content scripts."""


def obj(name, components=(), children=(), **extra):
    """An object entry: name, then any keys (position, active, instance...)."""
    o = {"name": name}
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_, **fields):
    """A component entry with its settings."""
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c
