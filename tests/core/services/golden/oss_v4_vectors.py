#!/usr/bin/env python3
"""Computes the version-4 header signatures that oss_signature_test.cpp expects, written from the
storage service's public description of the algorithm. Run once; paste the output into the test."""
import hashlib
import hmac
import urllib.parse

def enc(text, safe=""):
    return urllib.parse.quote(text, safe=safe + "-_.~")

def sign(method, bucket, key, query, headers, ak, sk, token, region, stamp):
    date = stamp[:8]
    scope = f"{date}/{region}/oss/aliyun_v4_request"
    headers = dict(headers)
    headers["x-oss-date"] = stamp
    headers["x-oss-content-sha256"] = "UNSIGNED-PAYLOAD"
    if token:
        headers["x-oss-security-token"] = token
    uri = "/" + (enc(bucket) + "/" + enc(key, "/") if bucket else "")
    q = sorted((enc(k), enc(v) if v is not None else "") for k, v in query)
    canonical_query = "&".join(k + "=" + v if v else k for k, v in q)
    signed = sorted((k.lower(), v.strip()) for k, v in headers.items()
                    if k.lower() in ("content-type", "content-md5") or k.lower().startswith("x-oss-"))
    canonical_headers = "".join(f"{k}:{v}\n" for k, v in signed)
    canonical = "\n".join([method, uri, canonical_query, canonical_headers, "", "UNSIGNED-PAYLOAD"])
    to_sign = "\n".join(["OSS4-HMAC-SHA256", stamp, scope,
                         hashlib.sha256(canonical.encode()).hexdigest()])
    k = hmac.new(("aliyun_v4" + sk).encode(), date.encode(), hashlib.sha256).digest()
    for part in (region, "oss", "aliyun_v4_request"):
        k = hmac.new(k, part.encode(), hashlib.sha256).digest()
    return hmac.new(k, to_sign.encode(), hashlib.sha256).hexdigest()

cases = [
    ("PUT", "velmorakinto-app", "u1/transcripts/7/original.mp4", [],
     {"Content-Type": "video/mp4"}, "AKIDEXAMPLE", "test-secret", "tok+en/=", "cn-beijing", "20260105T090000Z"),
    ("POST", "velmorakinto-app", "u1/books/a b.epub", [("uploads", None)],
     {"Content-Type": "application/octet-stream"}, "AKIDEXAMPLE", "test-secret", "", "cn-beijing", "20261231T235959Z"),
    ("PUT", "velmorakinto-app", "u1/x/chunks/3.opus", [("uploadId", "0004B9894A22E5B1888A1E29F823****"), ("partNumber", "12")],
     {"Content-Type": "application/octet-stream"}, "AK2", "s3cr3t", "sts-token", "cn-beijing", "20260105T090000Z"),
]
for c in cases:
    print(sign(*c))
