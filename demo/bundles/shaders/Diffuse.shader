{ "name": "Mobile/Diffuse", "renderQueue": 2000, "properties": ["_MainTex", "_Color"] }
