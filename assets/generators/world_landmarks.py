"""Landmarks: a set piece of tiles that only one world has (slots 37-68)."""


def tiles():
    return {}
